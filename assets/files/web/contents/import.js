// The template import page. The app's import dialog drives it:
//   openFileChooser();     opens the system file chooser;
//   doImportFotEnginex();  uploads the chosen workbook as a template.
// The page reports back by loading addresses of the "enginex" scheme, which
// the app's web view hands to the app instead of loading:
//   import-filename-<URL-encoded name>  a file was chosen;
//   import-start                        the upload begins;
//   import-complete                     the server has finished with it;
//   import-ng                           the upload failed.
// The upload is a multipart form to /api/v1/createTemplate with the fields
// "template_name", "layout_json", "colWidth" and the file "xlsx".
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

  // Every message sent, in order (the app sees them through the scheme).
  window.enginexMessages = [];

  // A frame of its own per message, so that two messages in a row are both
  // seen (a second address given to the same frame could replace the first).
  function send(message) {
    window.enginexMessages.push(message);
    var frame = document.createElement("iframe");
    frame.hidden = true;
    frame.src = "enginex://" + message;
    document.body.appendChild(frame);
    setTimeout(function () { frame.remove(); }, 1000);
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

  window.openFileChooser = function () {
    input.click();
  };

  input.addEventListener("change", function () {
    var file = input.files && input.files[0];
    if (!file) return;
    nameLine.textContent = file.name;
    importButton.disabled = false;
    show("");
    send("import-filename-" + encodeURIComponent(file.name));
  });

  window.doImportFotEnginex = function () {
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
      .then(function () {
        show(texts.done, "done");
        send("import-complete");
      })
      .catch(function () {
        show(texts.failed, "error");
        send("import-ng");
      })
      .then(function () {
        busy = false;
        importButton.disabled = false;
      });
  };

  document.getElementById("choose").addEventListener("click", window.openFileChooser);
  importButton.addEventListener("click", window.doImportFotEnginex);
})();
