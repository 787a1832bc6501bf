/*
 * Holds the whole browser page, markup, style and script, as one string and hands it out. Once
 * loaded, the page runs two polling loops: one draws the JPEG frames on a canvas, the other
 * rebuilds the panel from the phone's state. Pointer, wheel, keyboard and button events become
 * text lines in the form ViewInput::parse reads and leave through one ordered queue, while picture
 * files are posted separately. The size of the last frame also scales pointer positions, so
 * touches stay in the same pixels as the picture.
 */
#include "view/ViewPage.h"

namespace view {

namespace {

// The raw literal ends at the closing parenthesis followed by PAGE and a quote, so the page must
// not contain that sequence. While a post to /input is under way, new lines collect and go out
// together in the next one, which keeps their order; a failed post is not repeated. Pointer
// positions are scaled to frame pixels: on a 1080 pixel frame shown 540 wide, 100 from the left
// edge becomes 200. Wheel steps are summed for 120 ms into one pinch: a sum of -400 gives 300 * e,
// so "300 815", with the end distance held between 40 and 1200.
const char* const PAGE = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Phone view</title>
<style>
  * { box-sizing: border-box; }
  html, body { margin: 0; height: 100%; background: #20242b; color: #e8eaed;
    font: 14px/1.35 system-ui, sans-serif; }
  #page { display: flex; height: 100%; }
  #stage { flex: 1 1 auto; min-width: 0; min-height: 0; display: flex; align-items: center;
    justify-content: center; padding: 8px; }
  #screen { background: #000; touch-action: none; cursor: pointer; display: block;
    box-shadow: 0 0 0 6px #0b0d10, 0 4px 18px #000a; border-radius: 4px; }
  #panel { flex: 0 0 320px; overflow-y: auto; padding: 10px 12px; background: #2b3038;
    border-left: 1px solid #3a404a; }
  body.narrow #page { flex-direction: column; height: auto; }
  body.narrow #stage { flex: 0 0 auto; }
  body.narrow #panel { flex: 0 0 auto; border-left: 0; border-top: 1px solid #3a404a; }
  h2 { font-size: 13px; text-transform: uppercase; letter-spacing: .05em; color: #9aa4b2;
    margin: 14px 0 6px; }
  h2:first-child { margin-top: 0; }
  button, select, input[type=text] { font: inherit; color: #e8eaed; background: #3a414c;
    border: 1px solid #4b5360; border-radius: 5px; padding: 6px 10px; min-height: 34px; }
  button:hover { background: #465060; }
  button:disabled { opacity: .45; }
  .row { display: flex; flex-wrap: wrap; gap: 6px; align-items: center; margin: 4px 0; }
  .row input[type=text] { flex: 1 1 120px; min-width: 0; }
  .instrument { border: 1px solid #3f4651; border-radius: 6px; padding: 8px; margin: 6px 0; }
  .instrument .name { font-weight: 600; }
  .muted { color: #9aa4b2; font-size: 12px; }
  .line { font-family: ui-monospace, monospace; font-size: 12px; word-break: break-all; color: #c5d3a3; }
  .on { color: #6fdc8c; } .off { color: #ff8a80; }
</style>
</head>
<body>
<div id="page">
  <div id="stage"><canvas id="screen" width="1080" height="1920"></canvas></div>
  <div id="panel">
    <h2>Phone</h2>
    <div id="phone" class="muted">connecting…</div>
    <div class="row">
      <button id="rotate">Rotate</button>
      <button id="background">Background</button>
      <button id="foreground">Foreground</button>
    </div>
    <h2>Keyboard</h2>
    <div class="muted">Keys typed over the screen go to the open edit box.</div>
    <div class="row">
      <input type="text" id="text" placeholder="text for the edit box">
      <button id="send">Type</button>
      <button id="delete">⌫</button>
      <button id="return">⏎</button>
    </div>
    <h2>Pictures</h2>
    <div class="muted">Handed in by the host as after its picker; on the measuring screen this opens
      the drawing editor.</div>
    <div class="row">
      <select id="pictureBy"><option value="picker">Picker</option><option value="camera">Camera</option></select>
      <input type="file" id="pictureFile" accept="image/png,image/jpeg">
    </div>
    <div class="row" id="samples"></div>
    <h2>Instruments</h2>
    <div id="instruments"></div>
  </div>
</div>
<script>
"use strict";
const canvas = document.getElementById("screen");
const ctx = canvas.getContext("2d");
const stage = document.getElementById("stage");
window.viewFrames = 0;
window.viewState = null;
let frameW = canvas.width, frameH = canvas.height;

function fit() {
  const narrow = window.innerWidth < 720 || window.innerWidth < window.innerHeight * 0.9;
  document.body.classList.toggle("narrow", narrow);
  // Narrow: the screen above the panel, no taller than the window's most of it.
  stage.style.height = narrow ?
    Math.round(Math.min(window.innerHeight * 0.78, (window.innerWidth - 16) * frameH / frameW + 16)) + "px" : "";
  const w = stage.clientWidth - 16, h = stage.clientHeight - 16;
  const scale = Math.max(0.05, Math.min(w / frameW, h / frameH));
  canvas.style.width = Math.floor(frameW * scale) + "px";
  canvas.style.height = Math.floor(frameH * scale) + "px";
}
window.addEventListener("resize", fit);

// Input goes out in order, one request at a time.
let queued = [], sending = false;
function send(line) { queued.push(line); flush(); }
function flush() {
  if (sending || queued.length === 0) return;
  const body = queued.join("\n");
  queued = [];
  sending = true;
  fetch("/input", { method: "POST", body: body, headers: { "Content-Type": "text/plain" } })
    .catch(() => {}).finally(() => { sending = false; flush(); });
}

// Long-polls path + the last number seen; `use` takes each 200 answer.
const pause = () => new Promise(ok => setTimeout(ok, 1000));
async function poll(path, header, use) {
  let seen = 0;
  for (;;) {
    try {
      const r = await fetch(path + seen, { cache: "no-store" });
      if (r.status === 200) {
        seen = Number(r.headers.get(header)) || seen;
        await use(r);
      } else if (r.status !== 204) {
        await pause();
      }
    } catch (e) {
      await pause();
    }
  }
}
async function showFrame(r) {
  const w = Number(r.headers.get("X-Width")), h = Number(r.headers.get("X-Height"));
  const picture = await createImageBitmap(await r.blob());
  if (w !== canvas.width || h !== canvas.height) {
    canvas.width = w; canvas.height = h; frameW = w; frameH = h; fit();
  }
  ctx.drawImage(picture, 0, 0);
  picture.close();
  window.viewFrames++;
}

// Pointer -> screen pixels; each pointer is a touch id of its own.
const touchIds = new Map();
function point(e) {
  const box = canvas.getBoundingClientRect();
  const x = (e.clientX - box.left) * frameW / box.width, y = (e.clientY - box.top) * frameH / box.height;
  return Math.round(Math.max(0, Math.min(frameW - 1, x))) + " " + Math.round(Math.max(0, Math.min(frameH - 1, y)));
}
function freeId() { for (let i = 0; i < 10; i++) if (![...touchIds.values()].includes(i)) return i; return -1; }
canvas.addEventListener("pointerdown", e => {
  if (e.button > 0) return;
  const id = freeId();
  if (id < 0) return;
  touchIds.set(e.pointerId, id);
  canvas.setPointerCapture(e.pointerId);
  send("touch began " + id + " " + point(e));
  e.preventDefault();
});
canvas.addEventListener("pointermove", e => {
  if (!touchIds.has(e.pointerId)) return;
  send("touch moved " + touchIds.get(e.pointerId) + " " + point(e));
});
function release(e, phase) {
  if (!touchIds.has(e.pointerId)) return;
  send("touch " + phase + " " + touchIds.get(e.pointerId) + " " + point(e));
  touchIds.delete(e.pointerId);
}
canvas.addEventListener("pointerup", e => release(e, "ended"));
canvas.addEventListener("pointercancel", e => release(e, "cancelled"));
canvas.addEventListener("contextmenu", e => e.preventDefault());

// The wheel pinches around the pointer: up spreads the fingers, down closes them.
let wheel = 0, wheelAt = null, wheelTimer = null;
canvas.addEventListener("wheel", e => {
  e.preventDefault();
  wheel += e.deltaY;
  wheelAt = point(e);
  if (wheelTimer) return;
  wheelTimer = setTimeout(() => {
    const from = 300, to = Math.round(Math.max(40, Math.min(1200, from * Math.exp(-wheel / 400))));
    if (to !== from) send("pinch " + wheelAt + " " + from + " " + to);
    wheel = 0; wheelTimer = null;
  }, 120);
}, { passive: false });

// Keys over the page (not in the panel's fields) go to the app's edit box.
document.addEventListener("keydown", e => {
  if (e.target instanceof HTMLInputElement || e.target instanceof HTMLSelectElement) return;
  if (e.ctrlKey || e.metaKey || e.altKey) return;
  if (e.key === "Enter") send("return");
  else if (e.key === "Backspace") send("delete");
  else if (e.key.length === 1) send("type " + e.key);
  else return;
  e.preventDefault();
});
const text = document.getElementById("text");
function typeField() { if (text.value) send("type " + text.value.replace(/[\r\n]/g, "")); text.value = ""; }
document.getElementById("send").onclick = typeField;
text.addEventListener("keydown", e => { if (e.key === "Enter") { typeField(); e.preventDefault(); } });
document.getElementById("delete").onclick = () => send("delete");
document.getElementById("return").onclick = () => send("return");
for (const id of ["rotate", "background", "foreground"]) document.getElementById(id).onclick = () => send(id);

const pictureBy = document.getElementById("pictureBy");
document.getElementById("pictureFile").addEventListener("change", e => {
  const file = e.target.files[0];
  if (!file) return;
  fetch("/picture?to=" + pictureBy.value, { method: "POST", body: file })
    .catch(() => {}).finally(() => { e.target.value = ""; });
});

function el(tag, cls, text) {
  const n = document.createElement(tag);
  if (cls) n.className = cls;
  if (text !== undefined) n.textContent = text;
  return n;
}
function button(label, line, testId) {
  const b = el("button", "", label);
  b.onclick = () => send(line);
  if (testId) b.dataset.test = testId;
  return b;
}
let shownSamples = "";
function show(state) {
  window.viewState = state;
  const s = state.screen || {};
  document.getElementById("phone").textContent = s.width + " × " + s.height + " px at " + s.dpi + " dpi · " +
    (s.name || "") + (state.background ? " · in the background" : "") + (state.rotationLocked ? " · rotation locked" : "");
  document.getElementById("background").disabled = !!state.background;
  document.getElementById("foreground").disabled = !state.background;
  const names = JSON.stringify(state.samples || []);
  if (names !== shownSamples) {
    shownSamples = names;
    const box = document.getElementById("samples");
    box.textContent = "";
    (state.samples || []).forEach((name, i) => {
      const b = el("button", "", name);
      b.onclick = () => send("sample " + pictureBy.value + " " + i);
      b.dataset.test = "sample-" + i;
      box.appendChild(b);
    });
  }
  const list = document.getElementById("instruments");
  list.textContent = "";
  for (const t of state.instruments || []) {
    const box = el("div", "instrument");
    box.dataset.address = t.address;
    box.appendChild(el("div", "name", t.name));
    box.appendChild(el("div", "muted", "key " + t.key + " · serial " + t.serial + " · " + t.address));
    const status = el("div");
    status.appendChild(el("span", t.inRange ? "on" : "off", t.inRange ? "in range" : "out of range"));
    status.appendChild(document.createTextNode(" · "));
    status.appendChild(el("span", t.connected ? "on" : "off", t.connected ? "connected" : "not connected"));
    if (t.dropped) status.appendChild(el("span", "off", " · link dropped"));
    if (t.stalled) status.appendChild(el("span", "off", " · stalled"));
    status.dataset.test = "status";
    box.appendChild(status);
    box.appendChild(el("div", "line", t.lastLine ? "last line: " + t.lastLine : "no line sent yet"));
    const row = el("div", "row");
    row.appendChild(t.inRange ? button("Out of range", "range " + t.address + " out", "out")
                              : button("Back in range", "range " + t.address + " in", "in"));
    row.appendChild(button("Drop link", "drop " + t.address, "drop"));
    row.appendChild(button("Stall 5 s", "stall " + t.address + " 5", "stall"));
    box.appendChild(row);
    list.appendChild(box);
  }
  fit();
}
fit();
poll("/frame?after=", "X-Frame", showFrame);
poll("/state?after=", "X-State", async r => show(await r.json()));
</script>
</body>
</html>
)PAGE";

} // namespace

// The page relies on its server for a few rules. /frame and /state take the last number seen and
// answer 200 with the new number in X-Frame or X-State, or 204 when nothing is new. After a 204
// the page asks again at once, so the server has to hold the request for a while to avoid a busy
// loop; other answers and errors wait one second. Frames also need X-Width and X-Height, which
// resize the canvas. Sample buttons send their index in the state's list, so that order must match
// the numbering of the samples.
const std::string& ViewPage::html() {
    // Built from the literal on the first call; the language makes this initialisation
    // thread-safe, so server threads may call at the same time. Later calls return the same string
    // without copying, and the reference stays valid until static objects are destroyed at exit.
    static const std::string page = PAGE;
    return page;
}

} // namespace view
