// The template import page. The app's import dialog drives it:
//   openFileChooser();     opens the system file chooser;
//   doImportFotEnginex();  uploads the chosen workbook as a template.
// The page reports back by loading addresses of the "enginex" scheme, which
// the app's web view hands to the app instead of loading:
//   import-filename-<URL-encoded name>  a file was chosen;
//   import-start                        the upload begins;
//   import-complete                     the server stored the template;
//   import-ng                           the upload or the import failed.
// Those addresses are loaded only once the app has called one of the two
// functions: in a plain browser nothing would take them, and the browser's
// handling of an unknown scheme can take over the page. Every message is
// also kept in window.enginexMessages.
// The upload is a multipart form to /api/v1/createTemplate with the fields
// "template_name", "layout_json", "colWidth" and the file "xlsx"; the reply's
// body is the server's result, {"result" : "OK" } when the template was
// stored.
(function () {
  "use strict";

  var TEXTS = {
    en: {
      title: "Import a template",
      hint: "Choose an Excel workbook (.xlsx or .xlsm).",
      choose: "Choose a file",
      none: "No file chosen",
      import: "Add as a template",
      nofile: "Choose a file first.",
      sending: "Importing…",
      done: "The workbook was sent.",
      failed: "The import failed."
    },
    ja: {
      title: "テンプレートの取り込み",
      hint: "Excelのブック（.xlsx または .xlsm）を選択してください。",
      choose: "ファイルを選択",
      none: "ファイルが選択されていません",
      import: "テンプレートに追加する",
      nofile: "先にファイルを選択してください。",
      sending: "取り込み中…",
      done: "ブックを送信しました。",
      failed: "取り込みに失敗しました。"
    }
  };
  var lang = (navigator.language || "en").toLowerCase().indexOf("ja") === 0 ? "ja" : "en";
  var texts = TEXTS[lang];

  var input = document.getElementById("file");
  var nameLine = document.getElementById("name");
  var importButton = document.getElementById("import");
  var status = document.getElementById("status");
  var busy = false;
  var inApp = false; // the app has called the page: its web view takes the messages

  // Every message sent, in order (the app sees them through the scheme).
  window.enginexMessages = [];

  // A frame of its own per message, so that two messages in a row are both
  // seen (a second address given to the same frame could replace the first).
  // The frame is out of sight and takes no pointer, in case a web view
  // shows it after all.
  function send(message) {
    window.enginexMessages.push(message);
    if (!inApp) return;
    var frame = document.createElement("iframe");
    frame.hidden = true;
    frame.tabIndex = -1;
    frame.setAttribute("aria-hidden", "true");
    frame.style.cssText = "display:none;position:absolute;width:0;height:0;border:0;pointer-events:none;";
    frame.src = "enginex://" + message;
    document.body.appendChild(frame);
    setTimeout(function () { frame.remove(); }, 1000);
  }

  // The server's result text says whether the template was stored.
  function stored(text) {
    try {
      return JSON.parse(text).result === "OK";
    } catch (e) {
      return false;
    }
  }

  function show(text, kind) {
    status.textContent = text;
    status.className = "status" + (kind ? " " + kind : "");
  }

  document.documentElement.lang = lang;
  Array.prototype.forEach.call(document.querySelectorAll("[data-text]"), function (node) {
    node.textContent = texts[node.getAttribute("data-text")];
  });
  document.title = texts.title;

  function choose() {
    input.click();
  }

  window.openFileChooser = function () {
    inApp = true;
    choose();
  };

  input.addEventListener("change", function () {
    var file = input.files && input.files[0];
    if (!file) return;
    nameLine.textContent = file.name;
    importButton.disabled = busy; // an upload that runs keeps it off until its result
    show("");
    send("import-filename-" + encodeURIComponent(file.name));
  });

  function startImport() {
    var file = input.files && input.files[0];
    if (busy) return;
    if (!file) {
      show(texts.nofile, "error");
      send("import-ng");
      return;
    }
    busy = true;
    importButton.disabled = true;
    show(texts.sending);
    send("import-start");
    var form = new FormData();
    form.append("template_name", file.name);
    form.append("layout_json", "");
    form.append("colWidth", "");
    form.append("xlsx", file, file.name);
    fetch("/api/v1/createTemplate", { method: "POST", body: form })
      .then(function (reply) {
        if (!reply.ok) throw new Error("HTTP " + reply.status);
        return reply.text();
      })
      .then(function (text) {
        if (!stored(text)) throw new Error("not stored: " + text);
        show(texts.done, "done");
        send("import-complete");
      })
      .catch(function () {
        show(texts.failed, "error");
        send("import-ng");
      })
      .then(function () {
        busy = false;
        importButton.disabled = !(input.files && input.files[0]);
      });
  }

  window.doImportFotEnginex = function () {
    inApp = true;
    startImport();
  };

  document.getElementById("choose").addEventListener("click", choose);
  importButton.addEventListener("click", startImport);
})();
