#!/usr/bin/python3
"""Memory and time of template imports through the app's own server.

Starts the runner (build/default/app/meterapp) on a private home and a free
port, uploads workbooks to /api/v1/createTemplate the way the import page
does (as a file, or as Base64 text with --base64), and prints the app's
resident size (VmRSS) and peak (VmHWM) from /proc.

    bench/template_import_memory.py repeat [--count 50] [--base64]
        imports one 150 x 29-cell form again and again; prints RSS after
        each tenth import.
    bench/template_import_memory.py hostile
        one import of each hostile workbook (deep nesting, a sheet that
        inflates to 250 MiB, a million merges, a cell of 31 MiB of text ...),
        each in a fresh app: time, peak RSS, outcome (templates stored).

The workbooks are generated here; nothing large is kept on disk after a run.
"""

import argparse
import base64
import http.client
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APP = os.path.join(ROOT, "build", "default", "app", "meterapp")

CT = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
      'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
      'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName='
      '"/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.'
      'main+xml"/>{sheets}<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-'
      'officedocument.spreadsheetml.styles+xml"/></Types>')
SHEET_CT = ('<Override PartName="/xl/worksheets/sheet{n}.xml" ContentType="application/vnd.openxmlformats-'
            'officedocument.spreadsheetml.worksheet+xml"/>')
RELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
        '2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/'
        '2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
STYLES = ('<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="%s"><fonts count="1"><font><sz val="11"/>'
          '</font></fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders '
          'count="2"><border/><border><left style="thin"/><right style="thin"/><top style="thin"/><bottom '
          'style="thin"/></border></borders><cellXfs count="2"><xf borderId="0"/><xf borderId="1"/></cellXfs>'
          '</styleSheet>' % MAIN_NS)


def workbook(sheet_bodies, level=6, shared=None, styles=STYLES):
    """A workbook whose sheets have these bodies (bytes or str inside <worksheet>)."""
    sheets = "".join('<sheet name="Sheet%d" sheetId="%d" r:id="rId%d"/>' % (i + 1, i + 1, i + 1)
                     for i in range(len(sheet_bodies)))
    rels = "".join('<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>'
                   % (i + 1, REL_NS, i + 1) for i in range(len(sheet_bodies)))
    rels += '<Relationship Id="rS" Type="%s/styles" Target="styles.xml"/>' % REL_NS
    if shared:
        rels += '<Relationship Id="rT" Type="%s/sharedStrings" Target="sharedStrings.xml"/>' % REL_NS
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=level) as z:
        z.writestr("[Content_Types].xml",
                   CT.format(sheets="".join(SHEET_CT.format(n=i + 1) for i in range(len(sheet_bodies)))))
        z.writestr("_rels/.rels", RELS)
        z.writestr("xl/workbook.xml", '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" '
                   'xmlns:r="%s"><sheets>%s</sheets></workbook>' % (MAIN_NS, REL_NS, sheets))
        z.writestr("xl/_rels/workbook.xml.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships '
                   'xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>'
                   % rels)
        z.writestr("xl/styles.xml", styles)
        if shared:
            z.writestr("xl/sharedStrings.xml", b'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="'
                       + MAIN_NS.encode() + b'">' + shared + b"</sst>")
        for i, body in enumerate(sheet_bodies):
            if isinstance(body, str):
                body = body.encode()
            z.writestr("xl/worksheets/sheet%d.xml" % (i + 1),
                       b'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="' + MAIN_NS.encode() + b'">'
                       + body + b"</worksheet>")
    return out.getvalue()


def column(c):
    name = ""
    while c:
        c, r = divmod(c - 1, 26)
        name = chr(65 + r) + name
    return name


def form(rows=150, cols=29):
    """A form of rows x cols bordered cells, a title and header texts."""
    body = ['<cols><col min="1" max="%d" width="10" customWidth="1"/></cols><sheetData>' % cols]
    for r in range(1, rows + 1):
        cells = []
        for c in range(1, cols + 1):
            ref = column(c) + str(r)
            if r <= 2 or c == 1:
                cells.append('<c r="%s" s="1" t="inlineStr"><is><t>Item %d.%d</t></is></c>' % (ref, r, c))
            else:
                cells.append('<c r="%s" s="1"/>' % ref)
        body.append('<row r="%d">%s</row>' % (r, "".join(cells)))
    body.append('</sheetData><mergeCells count="1"><mergeCell ref="A1:F1"/></mergeCells>')
    return workbook(["".join(body)])


def hostile_workbooks():
    deep = 1000000
    yield "nested 1,000,000 deep in one cell", workbook([
        b'<sheetData><row r="1"><c r="A1" t="inlineStr"><is>' + b"<x>" * deep + b"</x>" * deep
        + b"</is></c></row></sheetData>"], level=9)
    # 250 MiB of a sheet: rows of 200 formatted cells (placed one after the
    # other, without references), far beyond the grid.
    row = b"<row>" + b'<c s="1"/>' * 200 + b"</row>"
    yield "sheet inflating to 250 MiB", workbook([b"<sheetData>" + row * ((250 << 20) // len(row)) + b"</sheetData>"],
                                                 level=9)
    # A million merged ranges, all within the sheet editor's 256 x 256 cells.
    merges = b"".join(b'<mergeCell ref="%s%d:%s%d"/>' % (column(1 + i // 255 % 255).encode(), 1 + i % 255,
                                                       column(2 + i // 255 % 255).encode(), 2 + i % 255)
                      for i in range(1000000))
    yield "1,000,000 merges", workbook([
        b'<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>x</t></is></c></row></sheetData>'
        b'<mergeCells count="1000000">' + merges + b"</mergeCells>"], level=9)
    cells = b"".join(b'<row r="%d">' % r + b"".join(b'<c r="%s%d" s="1"/>' % (column(c).encode(), r)
                                                    for c in range(1, 201)) + b"</row>" for r in range(1, 2001))
    yield "400,000 cells", workbook([b"<sheetData>" + cells + b"</sheetData>"], level=9)
    # Just within the bounds: a tree of about 128 MiB, 500,000 cells.
    yield "a tree just within its bound", workbook([
        b'<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>x</t></is></c></row></sheetData>'
        + b"<x>a</x>" * 1040000], level=9)
    yield "500,000 cells", workbook([b"<sheetData>" + (b"<row>" + b'<c s="1"/>' * 10000 + b"</row>") * 50
                                     + b"</sheetData>"], level=9)
    yield "400,000 cells naming one 32 KB text", workbook(
        [b"<sheetData>" + (b"<row>" + b'<c t="s"><v>0</v></c>' * 10000 + b"</row>") * 40 + b"</sheetData>"],
        level=9, shared=b"<si><t>" + b"x" * 32768 + b"</t></si>")
    yield "a million cell formats", workbook(
        [b'<sheetData><row r="1"><c r="A1" s="1"/></row></sheetData>'], level=9,
        styles=STYLES.replace("<cellXfs count=\"2\">", "<cellXfs>" + "<xf/>" * 1000000))
    corner = b'<sheetData><row r="100"><c r="GR100" s="1"/></row></sheetData>'
    yield "200 sheets of a full grid each", workbook([corner] * 200, level=9)
    # Long texts within the reader's bound of text per sheet, in cells of a
    # 64-pixel column: what a cell lays out, draws and keeps. Beyond the
    # layout's bound of text, then just within it.
    def long_cells(rows, columns, size):
        text = b"x" * size
        return b"<sheetData>" + b"".join(
            b'<row r="%d">' % r + b"".join(b'<c r="%s%d" t="inlineStr"><is><t>%s</t></is></c>'
                                           % (column(c).encode(), r, text) for c in range(1, columns + 1))
            + b"</row>" for r in range(1, rows + 1)) + b"</sheetData>"
    yield "one cell of 31 MiB", workbook([long_cells(1, 1, 31 << 20)], level=9)
    yield "five sheets of a 31 MiB cell", workbook([long_cells(1, 1, 31 << 20)] * 5, level=9)
    yield "1,000 cells of 31 KiB", workbook([long_cells(100, 10, 31 << 10)], level=9)
    yield "one cell of 4 MiB", workbook([long_cells(1, 1, (4 << 20) - 64)], level=9)
    yield "130 cells of 31 KiB", workbook([long_cells(13, 10, 31 << 10)], level=9)


class App:
    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="import-memory-")
        env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, ".local", "share"))
        os.makedirs(env["XDG_DATA_HOME"], exist_ok=True)
        wrap = os.environ.get("IMPORT_MEMORY_WRAP", "").split()  # e.g. "heaptrack -o FILE"
        seconds = os.environ.get("IMPORT_MEMORY_SECONDS", "3600")  # with a wrapper: let the app end by itself
        self.proc = subprocess.Popen(wrap + [APP, "--port", "0", "--seconds", seconds], cwd=self.home, env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.port = None
        end = time.time() + 60
        while time.time() < end:
            line = self.proc.stdout.readline()
            if not line:
                break
            m = re.search(r"serving http://127\.0\.0\.1:(\d+)/", line)
            if m:
                self.port = int(m.group(1))
                break
        if not self.port:
            self.close()
            sys.exit("the app did not start its server")

    def status(self, key):
        pid = self.proc.pid
        if os.environ.get("IMPORT_MEMORY_WRAP"):
            return 0.0
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1]) / 1024.0
        return 0.0

    def upload(self, name, data, as_base64):
        boundary = "----importMemoryBoundary"
        parts = [("template_name", name), ("layout_json", ""), ("colWidth", "")]
        body = b""
        for key, value in parts:
            body += ("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n%s\r\n"
                     % (boundary, key, value)).encode()
        if as_base64:
            body += ("--%s\r\nContent-Disposition: form-data; name=\"xlsx\"\r\n\r\n" % boundary).encode()
            body += base64.b64encode(data) + b"\r\n"
        else:
            body += ("--%s\r\nContent-Disposition: form-data; name=\"xlsx\"; filename=\"%s\"\r\n"
                     "Content-Type: application/octet-stream\r\n\r\n" % (boundary, name)).encode()
            body += data + b"\r\n"
        body += ("--%s--\r\n" % boundary).encode()
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=600)
        conn.request("POST", "/api/v1/createTemplate", body,
                     {"Content-Type": "multipart/form-data; boundary=" + boundary})
        resp = conn.getresponse()
        resp.read()  # the server closes once the template is created
        conn.close()
        return resp.status

    def templates(self):
        db = os.path.join(self.home, ".local", "share", "meterapp", "Documents")
        for dirpath, _, files in os.walk(self.home):
            for f in files:
                if f == ".rep.db":
                    import sqlite3
                    c = sqlite3.connect(os.path.join(dirpath, f))
                    n = c.execute("select count(*) from TEMPLATE").fetchone()[0]
                    c.close()
                    return n
        return -1

    def close(self):
        if os.environ.get("IMPORT_MEMORY_WRAP"):
            self.proc.wait()
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        shutil.rmtree(self.home, ignore_errors=True)


def repeat(count, as_base64, same_name=False):
    data = form()
    app = App()
    try:
        time.sleep(1)
        print("form: %d bytes; RSS at start %.1f MiB" % (len(data), app.status("VmRSS")))
        for i in range(1, count + 1):
            app.upload("form.xlsx" if same_name else "form%d.xlsx" % i, data, as_base64)
            if i % 10 == 0 or i == 1:
                print("after %3d imports: RSS %.1f MiB, peak %.1f MiB, templates %d"
                      % (i, app.status("VmRSS"), app.status("VmHWM"), app.templates()), flush=True)
    finally:
        app.close()


def hostile(as_base64, only=None):
    for name, data in hostile_workbooks():
        if only and only not in name:
            continue
        app = App()
        try:
            time.sleep(1)
            before = app.templates()
            start = time.time()
            status = app.upload("hostile.xlsx", data, as_base64)
            took = time.time() - start
            alive = app.proc.poll() is None
            outcome = ("stored" if app.templates() > before else "refused") if alive else "app died"
            print("%-36s %8d bytes  %6.1f s  peak RSS %7.1f MiB  HTTP %d  %s"
                  % (name, len(data), took, app.status("VmHWM") if alive else 0, status, outcome), flush=True)
        except Exception as e:  # the app died under it
            print("%-36s %8d bytes  failed: %s" % (name, len(data), e), flush=True)
        finally:
            app.close()


def main():
    global APP
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("mode", choices=["repeat", "hostile"])
    p.add_argument("--count", type=int, default=50)
    p.add_argument("--base64", action="store_true")
    p.add_argument("--same-name", action="store_true", help="every import under one template name")
    p.add_argument("--only", help="hostile: only the workbooks whose description holds this text")
    p.add_argument("--app", default=APP, help="the runner to measure (default: this tree's)")
    a = p.parse_args()
    APP = os.path.abspath(a.app)
    if not os.access(APP, os.X_OK):
        sys.exit("build the runner first: bash scripts/build.sh default")
    if a.mode == "repeat":
        repeat(a.count, a.base64, a.same_name)
    else:
        hostile(a.base64, a.only)


if __name__ == "__main__":
    main()
