#!/usr/bin/python3
"""A long run of the phone view with three pages, as a person would use it.

Starts the runner with the main command's defaults (its default instruments),
its own documents and writable folders and free ports, and opens three
headless Chromium pages on the view. About once a minute one page after the
other takes control and walks a short road: connect from the device list,
Next reading on the connected instrument (its line must change), a tap on the
measuring screen and Save (the data set in the documents folder must change),
then a sample picture into the drawing editor, a tap that places a box and
the editor's Save, and on the drawing its instrument button and the first
row, which measure into the drawing's records (the documents change). Every
other turn the road is a report instead: the Reports tab, a new report from
the measurement log form, the clamp chosen in the sheet's device list, a
cell tapped, a reading of the person's own sent from the panel's field during
one of the clamp's measurements, and a tap on the live plate, which enters
it into the cell (the report's workbook in the documents folder must hold
it). Each road finds its way back to the device list first (Back, New data,
and Rotate for the landscape the drawing or the sheet left).

Watched all along, every WATCH_S: that each page's poll is answered (its last
/update answer at most STALL_S old), the runner's resident size, and that the
runner is up. A watcher of its own, beside the pages and the roads, polls the
view's state (no frames) the whole time: a poll not answered within STALL_S,
and a connected instrument that sends no new line for LINES_QUIET_S, are
findings, each told with what the state said then. Every finding is printed
with the time since the start; a summary at the end.

Not part of the test suite: an optional tool. Exit 0 with no findings, 1
with some.

Usage: /usr/bin/python3 tests/web/soak.py METERAPP MINUTES [ARTEFACT_DIR]
    SOAK_ROAD_EVERY_S (default 60): the pause between one road's end and the next.
"""

import os
import shutil
import json
import sys
import tempfile
import threading
import time
import urllib.request
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import phone_view_test as pv  # noqa: E402

WATCH_S = 5
STALL_S = 8
LINES_QUIET_S = 20
RSS_EVERY_S = 300
ROAD_EVERY_S = float(os.environ.get("SOAK_ROAD_EVERY_S", "60"))
# The measuring screen: a blank place of the panel, and Save.
MEASURE_TAP = (540, 700)
SAVE = (540, 1833)
# The drawing editor (1920 x 1080): a tap on the picture (the box tab is
# open) and Save; the drawing display's instrument button, the device list's
# first row over it, and Back; the menu bar's New data tab (portrait).
EDITOR_PICTURE = (400, 400)
EDITOR_SAVE = (1865, 49)
DISPLAY_INSTRUMENT = (1646, 41)
LANDSCAPE_FIRST_ROW = (791, 227)
BACK = (44, 42)
NEW_DATA_TAB = (405, 1846)
NEW_DATA_TAB_LANDSCAPE = (405, 1005)
# The report: the menu bar's Reports tab (portrait), the measurement log
# form's tile, the sheet's instrument button (1920 x 1080), the device list's
# second row (the clamp), a cell of the log's Comment column per road, and the
# live plate's reading.
REPORTS_TAB = (675, 1840)
LOG_FORM = (214, 1200)
SHEET_INSTRUMENT = (1646, 42)
LANDSCAPE_SECOND_ROW = (791, 308)
COMMENT_CELL_X, FIRST_LOG_ROW_Y, LOG_ROW_H = 1250, 326, 25.6
LOG_ROWS = 20
PLATE_READING = (310, 930)
CLAMP_KEY = "OVKQ102RBT"
CLAMP_START = "OVKQ102RBT,START"
CLAMP_END = "OVKQ102RBT,END"
ENTRY_ATTEMPTS = 3
# The screens with the menu bar (Data, New data, Reports) at their foot.
MENU_BAR_SCREENS = ("SceneRecentData", "SceneXlsxMenu", "SceneDrawingMenu")

START = time.time()
findings = []


def stamp():
    return "%7.1f s" % (time.time() - START)


def say(text):
    print("[%s] %s" % (stamp(), text), flush=True)


def finding(text):
    findings.append("[%s] %s" % (stamp(), text))
    say("FINDING: " + text)


# Each page notes when its poll was last answered.
POLL_WATCH = """
if (!window.soakWatch) {
  window.soakWatch = true;
  window.lastUpdate = Date.now();
  const f = window.fetch;
  window.fetch = (...a) => f(...a).then(r => {
    if (String(a[0]).startsWith('/update')) window.lastUpdate = Date.now();
    return r;
  });
}
return Date.now() - window.lastUpdate;
"""


class StateWatcher(threading.Thread):
    """Long-polls the view's state, never its frames, as a page of its own."""

    def __init__(self, address):
        super().__init__(daemon=True)
        self.address = address.rstrip("/")
        self.stopping = False
        self.gaps = []  # (start s, seconds, what) of instruments that fell quiet
        self.answers = 0
        self.longest_quiet = 0.0  # the longest a connected instrument sent no line

    def run(self):
        version, lines, changed = 0, None, time.time()
        while not self.stopping:
            asked = time.time()
            try:
                with urllib.request.urlopen("%s/update?page=soakwatch&frame=%d&state=%d" %
                                            (self.address, 1 << 62, version), timeout=STALL_S + 5) as r:
                    body = r.read()
                    version = int(r.headers.get("X-State") or version)
                    state = json.loads(body) if r.status == 200 and body else None
            except Exception as e:  # the runner's end, or a stall
                if not self.stopping:
                    finding("watcher: no answer to a state poll: %r" % e)
                time.sleep(1)
                continue
            if time.time() - asked > STALL_S:
                finding("watcher: a state poll took %.1f s" % (time.time() - asked))
            self.answers += 1
            if state is not None:
                now_lines = sorted((t["name"], t["lastLine"]) for t in state.get("instruments", []) if t["connected"])
                if now_lines != lines:
                    quiet = time.time() - changed
                    if lines and now_lines:
                        self.longest_quiet = max(self.longest_quiet, quiet)
                    if lines and now_lines and quiet > LINES_QUIET_S:
                        self.gaps.append((changed - START, quiet, lines))
                        finding("watcher: %s sent no new line for %.0f s (screen %s)" %
                                (", ".join(n for n, _ in lines), quiet, (state.get("screen") or {}).get("name")))
                    lines, changed = now_lines, time.time()
            elif lines and time.time() - changed > LINES_QUIET_S:
                # No state change at all: the lines stand still.
                finding("watcher: %s sent no new line for %.0f s, nor changed any state" %
                        (", ".join(n for n, _ in lines), time.time() - changed))
                changed = time.time()


def rss_mb(pid):
    try:
        for line in open("/proc/%d/status" % pid):
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    except OSError:
        return None
    return None


def documents_stamp(folder):
    total = []
    for root, _, files in os.walk(folder):
        for name in files:
            try:
                st = os.stat(os.path.join(root, name))
                total.append((name, st.st_size, st.st_mtime_ns))
            except OSError:
                pass
    return sorted(total)


class Runner(pv.App):
    """The runner with the main command's defaults in folders of its own."""

    def __init__(self, meterapp, folder):
        self.folder = folder
        self.start([meterapp, "--documents", folder + "/Documents", "--writable", folder + "/writable",
                    "--port", "0", "--view-port", "0", "--language", "en"])

    def said_since(self, test, timeout, mark):
        try:
            return self.wait_line(test, timeout, mark)
        except AssertionError:
            return None


def connected(page):
    state = page.state() or {}
    return [t for t in state.get("instruments", []) if t["connected"]]


def screen(page):
    return ((page.state() or {}).get("screen") or {}).get("name", "")


def wait_for(test, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if test():
            return True
        time.sleep(0.2)
    return False


def to_device_list(page):
    """From whatever screen the last road left: the menu bar's New data tab,
    or Back where there is none."""
    for _ in range(6):
        name = screen(page)
        landscape = (page.state() or {}).get("screen", {}).get("width", 0) > 1080
        if name in ("SceneNewData", "SceneMeasuring"):
            if not landscape:
                return True
            # Left landscape by the drawing: the person turns the phone back.
            page.press("#rotate")
            time.sleep(2.5)
            continue
        if name in MENU_BAR_SCREENS:
            page.click(*(NEW_DATA_TAB_LANDSCAPE if landscape else NEW_DATA_TAB))
        else:
            page.click(*BACK)
        time.sleep(2.5)
    return False


def changed_documents(runner, action, timeout=10):
    files = documents_stamp(runner.folder + "/Documents")
    action()
    return wait_for(lambda: documents_stamp(runner.folder + "/Documents") != files, timeout)


def take_control(page, n):
    page.press("#takeControl")
    time.sleep(0.5)
    if page.js("return window.viewControl;") != "this":
        finding("page %d: Take control did not give it control" % n)
    if not to_device_list(page):
        finding("page %d: no way back to the device list from %s" % (n, screen(page)))
        return False
    return True


def workbooks_hold(folder, text):
    """Whether a report workbook of the documents folder holds text in a cell."""
    for root, _, files in os.walk(folder):
        for name in files:
            if not name.endswith(".xlsx") or name.startswith("."):
                continue
            try:
                with zipfile.ZipFile(os.path.join(root, name)) as book:
                    for part in book.namelist():
                        if part.startswith("xl/") and part.endswith(".xml") and text in book.read(part).decode():
                            return True
            except (OSError, zipfile.BadZipFile, KeyError):
                pass  # being written: looked at again
    return False


def report_road(runner, page, n, turn):
    if not take_control(page, n):
        return
    if screen(page) == "SceneMeasuring":
        page.click(*BACK)
        if not wait_for(lambda: screen(page) == "SceneNewData", 10):
            return finding("page %d: Back left the measuring screen for %s" % (n, screen(page)))
    page.click(*REPORTS_TAB)
    if not wait_for(lambda: screen(page) == "SceneXlsxMenu", 10):
        return finding("page %d: the Reports tab showed %s" % (n, screen(page)))
    time.sleep(1.5)
    page.click(*LOG_FORM)
    if not wait_for(lambda: screen(page) == "SceneSpreadSheet", 15):
        return finding("page %d: the measurement log made no report (screen %s)" % (n, screen(page)))
    time.sleep(3)
    page.click(*SHEET_INSTRUMENT)
    if not wait_for(lambda: screen(page) == "DeviceListView", 10):
        return finding("page %d: the sheet's instrument button showed %s" % (n, screen(page)))
    time.sleep(2)
    page.click(*LANDSCAPE_SECOND_ROW)
    clamp = lambda: [t for t in connected(page) if t["key"] == CLAMP_KEY]  # noqa: E731
    if not wait_for(lambda: screen(page) == "SceneSpreadSheet" and clamp(), 25):
        return finding("page %d: the clamp was not linked to the sheet (screen %s)" % (n, screen(page)))
    time.sleep(3)  # the sheet loads
    # The person's own measurement, a start and a reading sent from the
    # panel's field in the second between the clamp's END and its next start
    # (the plate shows a measurement's last reading), then the plate tapped;
    # again in the next pause if the clamp's own reading came first.
    address = clamp()[0]["address"]
    box = ".instrument[data-address='%s'] " % address
    for attempt in range(ENTRY_ATTEMPTS):
        row = (turn // 2 * ENTRY_ATTEMPTS + attempt) % LOG_ROWS
        page.click(COMMENT_CELL_X, int(FIRST_LOG_ROW_Y + row * LOG_ROW_H))
        if not wait_for(lambda: clamp() and clamp()[0]["lastLine"] == CLAMP_END, 15):
            return finding("page %d: the clamp ended no measurement" % n)
        k = turn * ENTRY_ATTEMPTS + attempt
        value = "%d.%02d" % (7 + k // 100, k % 100)
        line = "%s,40mA, %s,mA,WIDE,RMS" % (CLAMP_KEY, value)
        page.js("const field = document.querySelector(arguments[0]);"
                "const send = document.querySelector(arguments[1]);"
                "for (const line of arguments[2]) { field.value = line; send.click(); }",
                box + "input[data-test=reading]", box + "button[data-test=send]", [CLAMP_START, line])
        page.click(*PLATE_READING)
        if wait_for(lambda: workbooks_hold(runner.folder + "/Documents", value + "mA"), 10):
            break
        say("page %d: the plate's reading %s reached no cell (attempt %d)" % (n, value, attempt + 1))
    else:
        page.shot("soak-report-%d" % turn)
        return finding("page %d: no reading of the plate reached a cell of the report" % n)
    say("page %d: report road done on %s" % (n, screen(page)))


def road(runner, page, n):
    if not take_control(page, n):
        return
    if screen(page) == "SceneNewData":
        page.wait_for_instruments()
        page.click(*pv.FIRST_ROW)
        if not wait_for(lambda: screen(page) == "SceneMeasuring" and connected(page), 25):
            return finding("page %d: the first row did not connect (screen %s)" % (n, screen(page)))
    # Measure: Next reading sends a line at once.
    instrument = connected(page)
    if not instrument:
        return finding("page %d: no instrument connected on the measuring screen" % n)
    address = instrument[0]["address"]
    before = instrument[0]["lastLine"]
    page.js("document.querySelector('.instrument[data-address=\"%s\"] button[data-test=measure]').click();"
            % address)
    if not wait_for(lambda: any(t["lastLine"] != before for t in connected(page)), 5):
        finding("page %d: Next reading sent no new line" % n)
    page.click(*MEASURE_TAP)
    time.sleep(1)
    # Save the reading into the data set: its file in the documents folder changes.
    if not changed_documents(runner, lambda: page.click(*SAVE)):
        finding("page %d: Save changed no file of the documents folder" % n)
    time.sleep(1)
    # Draw: a sample picture opens the editor on the data set; a tap places a
    # box, Save shows the drawing; its instrument button and the first row
    # measure into the drawing's boxes.
    mark = len(runner.said())
    page.press("button[data-test=sample-0]")
    if not runner.said_since(lambda l: l == "meterapp: screen SceneDrawingEditor", 20, mark):
        return finding("page %d: the picture opened no drawing editor (screen %s)" % (n, screen(page)))
    time.sleep(2)
    page.click(*EDITOR_PICTURE)
    time.sleep(1)
    if not changed_documents(runner, lambda: page.click(*EDITOR_SAVE)):
        finding("page %d: the drawing's Save changed no file" % n)
    if not wait_for(lambda: screen(page) == "SceneDrawingDisplay", 10):
        return finding("page %d: the drawing was not shown after its Save (screen %s)" % (n, screen(page)))
    time.sleep(1)
    page.click(*DISPLAY_INSTRUMENT)
    if not wait_for(lambda: screen(page) == "DeviceListView", 10):
        return finding("page %d: the drawing's instrument button showed %s" % (n, screen(page)))
    time.sleep(2)

    def choose():
        # The row chosen closes the list; a person taps again when it did not.
        for attempt in range(2):
            page.click(*LANDSCAPE_FIRST_ROW)
            if wait_for(lambda: screen(page) == "SceneDrawingDisplay", 8):
                return
            say("page %d: the device list stayed after a tap on its first row (tap %d)" % (n, attempt + 1))
        finding("page %d: the device list did not close for its first row" % n)

    if not changed_documents(runner, choose, 25):
        finding("page %d: no reading reached the drawing's records" % n)
    page.shot("soak-road-%d" % n)
    say("page %d: road done on %s" % (n, screen(page)))


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    meterapp, minutes = sys.argv[1], float(sys.argv[2])
    shots = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="soak-shots-")
    os.makedirs(shots, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="soak-")
    runner = Runner(meterapp, folder)
    say("runner pid %d at %s" % (runner.process.pid, runner.address))
    pages = [pv.Page(1280, 800, shots) for _ in range(3)]
    rss = []
    watcher = StateWatcher(runner.address)
    try:
        for page in pages:
            page.open(runner.address)
            page.js(POLL_WATCH)
        end = time.time() + minutes * 60
        next_road, turn = time.time() + 5, 0
        watcher.start()
        while time.time() < end:
            if runner.process.poll() is not None:
                finding("the runner stopped (exit %s)" % runner.process.returncode)
                break
            mb = rss_mb(runner.process.pid)
            rss.append((time.time() - START, mb))
            for n, page in enumerate(pages):
                try:
                    age = page.js(POLL_WATCH)
                    if age > STALL_S * 1000:
                        finding("page %d: no /update answer for %.1f s" % (n, age / 1000))
                except Exception as e:  # a page that does not answer the driver
                    finding("page %d: the page does not answer: %s" % (n, e))
            if time.time() >= next_road:
                n = turn % 3
                try:
                    if turn % 2:
                        report_road(runner, pages[n], n, turn)
                    else:
                        road(runner, pages[n], n)
                except Exception as e:
                    finding("page %d: the road failed: %r" % (n, e))
                    pages[n].shot("soak-failed-%d" % turn)
                say("rss %.1f MB, screen %s" % (mb or 0, screen(pages[0])))
                turn += 1
                next_road = time.time() + ROAD_EVERY_S
            time.sleep(WATCH_S)
    finally:
        watcher.stopping = True
        for page in pages:
            if page.driver:
                page.driver.quit()
        runner.stop()
        shutil.rmtree(folder, ignore_errors=True)
    sizes = [mb for _, mb in rss if mb]
    say("roads %d; rss first %.1f MB, last %.1f MB, most %.1f MB; runner exit %s" %
        (turn, sizes[0] if sizes else 0, sizes[-1] if sizes else 0, max(sizes) if sizes else 0,
         runner.process.returncode))
    say("watcher: %d state answers; a connected instrument was quiet for %.1f s at most" %
        (watcher.answers, watcher.longest_quiet))
    shown = -RSS_EVERY_S
    for t, mb in rss:
        if t - shown >= RSS_EVERY_S:
            print("  rss at %6.0f s: %.1f MB" % (t, mb or 0))
            shown = t
    print("findings: %d" % len(findings))
    for f in findings:
        print("  " + f)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
