/*
 * Holds the browser client as one constant, markup, styles and script together, and serves it
 * through html(). In the script, poll() asks /update with the last frame and state numbers it saw,
 * cuts the reply at X-Frame-Length, draws the JPEG part in showFrame() and passes the JSON part to
 * show(), which updates the panel. The other way, pointer, wheel, key and button handlers build
 * text lines and pass them to send(), and flush() posts those waiting as one body. The lines must
 * stay in step with ViewInput::parse, and the query names, X- headers and JSON fields with the C++
 * side.
 */
#include "view/ViewPage.h"

namespace view {

namespace {

// The raw string ends at its delimiter, so that sequence must not occur in the text, and
// backslashes reach the browser as they stand: "\n" in the script is JavaScript's escape, not a
// line break made here. The script sits after the markup because it looks up elements while it
// loads. point() turns window positions into screen pixels: on a 1080 pixel wide frame shown 540
// wide, a click 270 from the left gives 270 * 1080 / 540 = 540, and results are held to 0..1079. A
// wheel turn of -100 gives 300 * exp(0.25), so "pinch X Y 300 385".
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
  .note { margin: 6px 0; padding: 6px 8px; border-radius: 5px; background: #3a414c; }
  .note.this { background: #24452f; } .note.other { background: #4a3b22; } .note.ask { background: #2d4a6e; }
  input.reading { flex: 1 1 100%; min-width: 0; font-family: ui-monospace, monospace; font-size: 12px; }
  #host { white-space: pre-line; }
  #screen:focus { outline: 2px solid #6fa8dc; outline-offset: 4px; }
  body.away #screen, body.stopped #screen { opacity: .45; }
</style>
</head>
<body>
<div id="page">
  <div id="stage"><canvas id="screen" width="1080" height="1920" tabindex="0"></canvas></div>
  <div id="panel">
    <h2>Phone</h2>
    <div id="phone" class="muted">connecting…</div>
    <div id="documents" class="muted"></div>
    <div id="runner" class="note off" hidden>The runner has stopped: the screen shows its last picture.</div>
    <div class="muted">On the screen a click taps, a drag swipes, and the wheel pinches around the pointer
      (up spreads the fingers, down closes them).</div>
    <div id="control" class="note">connecting…</div>
    <div class="row">
      <button id="takeControl">Take control</button>
    </div>
    <div class="row">
      <button id="rotate">Rotate</button>
      <button id="background">Background</button>
      <button id="foreground">Foreground</button>
    </div>
    <h2>Keyboard</h2>
    <div id="keys" class="muted">Keys typed over the screen go to the open edit box.</div>
    <div class="row">
      <input type="text" id="text" placeholder="text for the edit box">
      <button id="send">Type</button>
      <button id="delete">⌫</button>
      <button id="return">⏎</button>
    </div>
    <h2>Pictures</h2>
    <div class="muted">Handed in by the host as its picker's or its camera's answer: the app's request
      of that source, or at once when the app asks none (on the measuring screen this opens the drawing
      editor).</div>
    <div class="row">
      <select id="pictureBy"><option value="picker">Picker</option><option value="camera">Camera</option></select>
      <input type="file" id="pictureFile" accept="image/png,image/jpeg">
    </div>
    <div id="pictureAsk" class="note ask" hidden></div>
    <div id="pictureNote" class="muted"></div>
    <div class="row" id="samples"></div>
    <h2>Host</h2>
    <div class="muted">What the host did for the app (sharing, other apps, the map), newest last.</div>
    <div id="host" class="line"></div>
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
window.viewControl = null;
let frameW = canvas.width, frameH = canvas.height;
// This page's own name for itself, so that the server tells the pages apart.
const pageId = Array.from(crypto.getRandomValues(new Uint8Array(12)), b => b.toString(16).padStart(2, "0")).join("");
window.viewPage = pageId;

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
const inputPath = "/input?page=" + pageId;
let queued = [], sending = false;
function send(line) { queued.push(line); flush(); }
function flush() {
  if (sending || queued.length === 0) return;
  const body = queued.join("\n");
  queued = [];
  sending = true;
  fetch(inputPath, { method: "POST", body: body, headers: { "Content-Type": "text/plain" } })
    .catch(() => {}).finally(() => { sending = false; flush(); });
}

// One long poll for the frames and the state together: the body holds the
// new frame's bytes (X-Frame-Length), then the new state's.
const pause = () => new Promise(ok => setTimeout(ok, 1000));
async function poll() {
  let frame = 0, state = 0;
  for (;;) {
    try {
      const r = await fetch("/update?page=" + pageId + "&frame=" + frame + "&state=" + state, { cache: "no-store" });
      showRunning(true);
      if (r.status === 200) {
        const body = await r.arrayBuffer();
        const frameBytes = Number(r.headers.get("X-Frame-Length")) || 0;
        frame = Number(r.headers.get("X-Frame")) || frame;
        state = Number(r.headers.get("X-State")) || state;
        showControl(r.headers.get("X-Control"));
        if (frameBytes > 0) {
          await showFrame(new Blob([body.slice(0, frameBytes)], { type: "image/jpeg" }),
                          Number(r.headers.get("X-Width")), Number(r.headers.get("X-Height")));
        }
        if (body.byteLength > frameBytes) show(JSON.parse(new TextDecoder().decode(body.slice(frameBytes))));
      } else if (r.status !== 204) {
        await pause();
      }
    } catch (e) {
      showRunning(false);
      await pause();
    }
  }
}
// A runner that no longer answers has stopped: the screen is dimmed.
function showRunning(running) {
  document.body.classList.toggle("stopped", !running);
  document.getElementById("runner").hidden = running;
}
async function showFrame(jpeg, w, h) {
  const picture = await createImageBitmap(jpeg);
  if (w !== canvas.width || h !== canvas.height) {
    canvas.width = w; canvas.height = h; frameW = w; frameH = h; fit();
  }
  ctx.drawImage(picture, 0, 0);
  picture.close();
  window.viewFrames++;
}

// One page at a time controls the phone: the last one used. The others watch.
const CONTROL_TEXT = {
  this: "This page controls the phone.",
  other: "Another page controls the phone; this one watches. Touch the screen or press Take control to use it here.",
  none: "No page controls the phone; touch the screen or press Take control.",
};
function showControl(control) {
  if (!CONTROL_TEXT[control] || control === window.viewControl) return;
  window.viewControl = control;
  const note = document.getElementById("control");
  note.textContent = CONTROL_TEXT[control];
  note.className = "note " + control;
  document.getElementById("takeControl").disabled = control === "this";
}
document.getElementById("takeControl").onclick = () => send("control");

// Pointer -> screen pixels; each pointer is a touch id of its own.
const touchIds = new Map(), touchAt = new Map();
function point(e) {
  const box = canvas.getBoundingClientRect();
  const x = (e.clientX - box.left) * frameW / box.width, y = (e.clientY - box.top) * frameH / box.height;
  return Math.round(Math.max(0, Math.min(frameW - 1, x))) + " " + Math.round(Math.max(0, Math.min(frameH - 1, y)));
}
function freeId() { for (let i = 0; i < 10; i++) if (![...touchIds.values()].includes(i)) return i; return -1; }
canvas.addEventListener("pointerdown", e => {
  if (e.button > 0) return;
  // The screen takes the keys from the panel's fields.
  canvas.focus({ preventScroll: true });
  const id = freeId();
  if (id < 0) return;
  touchIds.set(e.pointerId, id);
  touchAt.set(e.pointerId, point(e));
  canvas.setPointerCapture(e.pointerId);
  send("touch began " + id + " " + point(e));
  e.preventDefault();
});
canvas.addEventListener("pointermove", e => {
  if (!touchIds.has(e.pointerId)) return;
  touchAt.set(e.pointerId, point(e));
  send("touch moved " + touchIds.get(e.pointerId) + " " + point(e));
});
function release(e, phase) {
  if (!touchIds.has(e.pointerId)) return;
  send("touch " + phase + " " + touchIds.get(e.pointerId) + " " + point(e));
  touchIds.delete(e.pointerId);
  touchAt.delete(e.pointerId);
}
canvas.addEventListener("pointerup", e => release(e, "ended"));
canvas.addEventListener("pointercancel", e => release(e, "cancelled"));
canvas.addEventListener("contextmenu", e => e.preventDefault());
// A page that goes away (reload, close, another address) lifts its fingers.
window.addEventListener("pagehide", () => {
  const lines = queued.concat([...touchIds].map(([pointer, id]) => "touch cancelled " + id + " " + touchAt.get(pointer)));
  queued = [];
  touchIds.clear();
  touchAt.clear();
  if (lines.length) navigator.sendBeacon(inputPath, lines.join("\n"));
});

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
function inField(e) {
  return e.target instanceof HTMLInputElement || e.target instanceof HTMLSelectElement;
}
document.addEventListener("keydown", e => {
  if (inField(e)) return;
  if (e.ctrlKey || e.metaKey || e.altKey) return;
  if (e.key === "Enter") send("return");
  else if (e.key === "Backspace") send("delete");
  else if (e.key.length === 1) send("type " + e.key);
  else return;
  e.preventDefault();
});
// A paste over the screen types the clipboard's text.
document.addEventListener("paste", e => {
  if (inField(e)) return;
  const pasted = (e.clipboardData.getData("text") || "").replace(/[\r\n]+/g, " ");
  if (pasted) send("type " + pasted);
  e.preventDefault();
});
// Where keys go: the app's open edit box, or a field of the panel.
let editing = false;
function showKeys() {
  const field = document.activeElement instanceof HTMLInputElement && document.activeElement.type === "text";
  const where = field ? "Keys go to the panel's field; touch the screen to type into the app." :
    editing ? "An edit box is open in the app: keys typed over the screen, and a paste, go to it." :
    "No edit box is open in the app; tap one on the screen to type into it.";
  setText(document.getElementById("keys"), where);
  window.viewKeys = field ? "field" : editing ? "app" : "none";
}
document.addEventListener("focusin", showKeys);
document.addEventListener("focusout", () => setTimeout(showKeys, 0));
const text = document.getElementById("text");
function typeField() { if (text.value) send("type " + text.value.replace(/[\r\n]/g, "")); text.value = ""; }
document.getElementById("send").onclick = typeField;
text.addEventListener("keydown", e => { if (e.key === "Enter") { typeField(); e.preventDefault(); } });
document.getElementById("delete").onclick = () => send("delete");
document.getElementById("return").onclick = () => send("return");
for (const id of ["rotate", "background", "foreground"]) document.getElementById(id).onclick = () => send(id);

const pictureBy = document.getElementById("pictureBy");
const MOST_PICTURE = 32 * 1024 * 1024;
function pictureNote(text) { setText(document.getElementById("pictureNote"), text); }
function answered() { document.getElementById("pictureAsk").hidden = true; }
document.getElementById("pictureFile").addEventListener("change", e => {
  const file = e.target.files[0];
  if (!file) return;
  e.target.value = "";
  if (file.size > MOST_PICTURE) return pictureNote(file.name + " is over 32 MiB: the view takes none larger.");
  pictureNote("Sending " + file.name + "…");
  fetch("/picture?page=" + pageId + "&to=" + pictureBy.value, { method: "POST", body: file })
    .then(r => pictureNote(r.status === 204 ? file.name + " handed in by the " + pictureBy.value + "." :
      r.status === 415 ? file.name + " is no PNG or JPEG picture: not handed in." :
      r.status === 413 ? file.name + " is over 32 MiB: not handed in." :
      file.name + " was not handed in (" + r.status + ")."))
    .catch(() => pictureNote(file.name + " was not handed in: the runner does not answer."));
});

function el(tag, cls, text) {
  const n = document.createElement(tag);
  if (cls) n.className = cls;
  if (text !== undefined) n.textContent = text;
  return n;
}
function button(label, testId, line) {
  const b = el("button", "", label);
  b.onclick = () => send(line());
  b.dataset.test = testId;
  return b;
}
function setText(node, text) { if (node.textContent !== text) node.textContent = text; }
function setClass(node, cls) { if (node.className !== cls) node.className = cls; }

// Each instrument's box is made once and then changed in place, so a press
// and its release land on the same button while the state streams in.
function instrumentBox(t) {
  const box = el("div", "instrument");
  box.dataset.address = t.address;
  box.appendChild(el("div", "name", t.name));
  box.appendChild(el("div", "muted", "key " + t.key + " · serial " + t.serial + " · " + t.address));
  const status = el("div");
  status.dataset.test = "status";
  box.parts = { status: status, range: el("span"), link: el("span"), dropped: el("span", "off"),
                stalled: el("span", "off"), line: el("div", "line") };
  status.append(box.parts.range, " · ", box.parts.link, box.parts.dropped, box.parts.stalled);
  box.append(status, box.parts.line);
  const row = el("div", "row");
  box.parts.rangeButton = button("", "range", () => "range " + t.address + (box.inRange ? " out" : " in"));
  row.append(box.parts.rangeButton, button("Drop link", "drop", () => "drop " + t.address),
             button("Stall 5 s", "stall", () => "stall " + t.address + " 5"));
  box.appendChild(row);
  // The next reading now, or the line in the field: the model's own format.
  const measure = el("div", "row");
  const field = el("input", "reading");
  field.type = "text";
  field.dataset.test = "reading";
  field.placeholder = t.key + ",…";
  field.addEventListener("input", () => { field.dataset.edited = "1"; });
  field.addEventListener("keydown", e => { if (e.key === "Enter") { sendReading(); e.preventDefault(); } });
  const sendReading = () => { if (field.value) send("send " + t.address + " " + field.value.replace(/[\r\n]/g, "")); };
  measure.append(button("Next reading", "measure", () => "measure " + t.address), field);
  const sendButton = el("button", "", "Send");
  sendButton.dataset.test = "send";
  sendButton.onclick = sendReading;
  measure.appendChild(sendButton);
  box.appendChild(measure);
  box.parts.field = field;
  return box;
}
function updateInstrument(box, t) {
  box.inRange = t.inRange;
  const p = box.parts;
  setText(p.range, t.inRange ? "in range" : "out of range");
  setClass(p.range, t.inRange ? "on" : "off");
  setText(p.link, t.connected ? "connected" : "not connected");
  setClass(p.link, t.connected ? "on" : "off");
  setText(p.dropped, t.dropped ? " · link dropped" : "");
  setText(p.stalled, t.stalled ? " · stalled" : "");
  setText(p.line, t.lastLine ? "last line: " + t.lastLine : "no line sent yet");
  setText(p.rangeButton, t.inRange ? "Out of range" : "Back in range");
  p.rangeButton.dataset.test = t.inRange ? "out" : "in";
  // The field follows the session's next reading until the person edits it.
  if (!p.field.dataset.edited && document.activeElement !== p.field && p.field.value !== t.reading)
    p.field.value = t.reading || "";
}
let shownSamples = "", shownAsks = null, shownUnopened = null, shownWaits = "";
function show(state) {
  window.viewState = state;
  const s = state.screen || {};
  setText(document.getElementById("phone"), s.width + " × " + s.height + " px at " + s.dpi + " dpi · " +
    (s.name || "") + (state.background ? " · in the background" : "") + (state.rotationLocked ? " · rotation locked" : ""));
  // The app asked the host's picker or camera for a picture: choose one here.
  const asks = state.pictureAsks || 0;
  if (shownAsks === null) shownAsks = asks; // asked before this page came
  if (asks > shownAsks) {
    shownAsks = asks;
    pictureBy.value = state.askedBy === "camera" ? "camera" : "picker";
    const ask = document.getElementById("pictureAsk");
    ask.textContent = "The app asks the " + pictureBy.value + " for a picture: choose a file or a sample below.";
    ask.hidden = false;
    ask.scrollIntoView({ block: "nearest" });
  }
  if (!state.asking) answered(); // answered here, on another page or by the host
  // A picture for the source the app did not ask waits for it; one the app
  // cannot open is handed in all the same, as a phone's host would.
  const waits = state.pictureWaits || "";
  if (waits !== shownWaits) {
    shownWaits = waits;
    if (waits) pictureNote("The app asked the " + state.askedBy + ": this picture waits until it asks the " + waits + ".");
  }
  const unopened = state.unopened || 0;
  if (shownUnopened === null) shownUnopened = unopened;
  if (unopened > shownUnopened) {
    shownUnopened = unopened;
    pictureNote("The app cannot open the picture handed in (broken, or larger than it takes): it shows none.");
  }
  setText(document.getElementById("host"), (state.host || []).join("\n"));
  editing = !!state.editing;
  showKeys();
  document.body.classList.toggle("away", !!state.background);
  setText(document.getElementById("documents"), state.documents ? "Documents folder: " + state.documents : "");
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
  const boxes = new Map([...list.children].map(box => [box.dataset.address, box]));
  (state.instruments || []).forEach((t, i) => {
    let box = boxes.get(t.address);
    if (!box) box = instrumentBox(t);
    boxes.delete(t.address);
    if (list.children[i] !== box) list.insertBefore(box, list.children[i] || null);
    updateInstrument(box, t);
  });
  for (const gone of boxes.values()) gone.remove();
  fit();
}
fit();
poll();
</script>
</body>
</html>
)PAGE";

} // namespace

// Hands out the same string object on each call, so a caller can take its size for a
// Content-Length and then write its bytes without the two disagreeing. The text is the same for
// all browsers: nothing about the phone, the port or the page's name is filled in here. The script
// makes its own name when it loads and learns the rest from its first /update replies, starting
// from frame 0 and state 0. A value that differs per request therefore belongs in those replies,
// not in this text.
const std::string& ViewPage::html() {
    // Built from the constant on the first call and kept until the program ends. The language
    // makes the set-up of a local static happen once even when several threads arrive together,
    // which matters because the server's worker threads call this without a lock. The length is
    // found by looking for the closing NUL, so the text cannot hold a NUL itself. size() counts
    // bytes, not characters: the "…" in "connecting…" counts as 3 in UTF-8, which is what an HTTP
    // length needs. The source must stay stored as UTF-8, the charset the page declares.
    static const std::string page = PAGE;
    // Returned by reference, so serving the page copies nothing. The reference stays good until
    // the program's static objects are destroyed, and as the string is const, threads may read it
    // at the same time without a lock.
    return page;
}

} // namespace view
