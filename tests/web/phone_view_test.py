#!/usr/bin/python3
"""The phone view in a real browser against the runner binary.

The runner (meterapp, in a fresh phone folder, with the view on a free
loopback port) shows its screen in headless Chromium; the test clicks,
types and presses the page's buttons as a person would and checks what the
app did. Four roads, each with its own runner:

  layout   (a 390 x 844 window): the page shows the start screen (pixels of
           the canvas against the runner's own screenshot of that frame).
  rotate   (1280 x 800): the same; rotate turns the screen and back.
  measure  (1280 x 800): a click on the device list's first instrument
           connects it and a reading appears on the display; two saves,
           typing into a record's comment editor reaches the data file;
           taking the instrument out of range loses the link.
  picture  (390 x 844): the server refuses foreign Host and Origin headers
           and file names in the input; connected on the measuring screen, a
           picture file chosen in the page's picker opens the drawing editor,
           and the wheel pinches its picture larger.

Screenshots of the page go to ARTEFACT_DIR/phone-view/.

Usage: phone_view_test.py METERAPP ASSETS ARTEFACT_DIR layout|rotate|measure|picture
Exit 0 passed, 1 failed, 77 skipped (no chromium, chromedriver or selenium).
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request
import zlib

SKIP = 77
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
START_TIMEOUT_S = 60
CLAMP = "OVKQ102RBT-2310452"
METER = "OVKQ101RBT-2208133"
# The clamp starts a measurement 2 s after the link is up and sends a reading
# every 3 s.
CLAMP_SCRIPT = """wait 2
line OVKQ102RBT,START
line OVKQ102RBT,40mA, 0.35,mA,WIDE,RMS
wait 3
line OVKQ102RBT,40mA, 0.41,mA,WIDE,RMS
wait 3
line OVKQ102RBT,40mA, 0.38,mA,WIDE,RMS
wait 3
line OVKQ102RBT,40mA, 1.27,mA,WIDE,RMS
wait 600
"""
# Places on the 1080 x 1920 screen: the device list's first row, the save
# button, the newest record's first comment cell (of two), the comment
# editor's OK.
FIRST_ROW = (527, 227)
SAVE = (540, 1833)
NEWEST_COMMENT = (758, 867)
COMMENT_OK = (371, 1026)


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def read_png(path):
    """Rows of (r, g, b) of an 8-bit RGB or RGBA PNG without interlacing."""
    data = open(path, "rb").read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", path + " is no PNG")
    pos, chunks, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    check(depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG form %r" % (header,))
    step = 4 if colour == 6 else 3
    raw = zlib.decompress(b"".join(chunks))
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        previous = line
    return rows


class App:
    """The runner, its printed lines gathered on a thread."""

    def __init__(self, meterapp, assets, phone_dir, script=None):
        with open(phone_dir + "/clamp.txt", "w") as f:
            f.write(CLAMP_SCRIPT)
        command = [meterapp, "--assets", assets, "--writable", phone_dir + "/writable",
                   "--documents", phone_dir + "/Documents", "--port", "0", "--view-port", "0",
                   "--language", "en", "--seconds", "280",
                   "--instrument", "OVKQ102RBT:%s:%s/clamp.txt" % (CLAMP, phone_dir),
                   "--instrument", "OVKQ101RBT:" + METER]
        if script:
            with open(phone_dir + "/touches.txt", "w") as f:
                f.write(script)
            command += ["--script", phone_dir + "/touches.txt"]
        self.lines = []
        self.lock = threading.Lock()
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        line = self.wait_line(lambda l: l.startswith("meterapp: open http://127.0.0.1:"), START_TIMEOUT_S)
        self.address = line.split()[2]

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def said(self):
        with self.lock:
            return list(self.lines)

    def wait_line(self, test, timeout, after=0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            for line in self.said()[after:]:
                if test(line):
                    return line
            time.sleep(0.1)
        raise AssertionError("the runner did not say it; it said:\n" + "\n".join(self.said()[-40:]))

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()


class Page:
    """The view in headless Chromium at one window size."""

    def __init__(self, address, width, height, shots):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--no-proxy-server",
                         "--disable-dev-shm-usage", "--window-size=%d,%d" % (width, height)):
            options.add_argument(argument)
        if width < 500:
            # A phone's browser: below the least width of a desktop window.
            options.add_experimental_option("mobileEmulation", {
                "deviceMetrics": {"width": width, "height": height, "pixelRatio": 3}})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_page_load_timeout(30)
        self.driver.get(address)
        self.shots = shots
        self.size = "%dx%d" % (width, height)
        inner = self.driver.execute_script("return [window.innerWidth, window.innerHeight];")
        if width >= 500 and inner != [width, height]:
            # The inner window is what the page lays out in.
            self.driver.set_window_size(width + width - inner[0], height + height - inner[1])
        inner = self.driver.execute_script("return [window.innerWidth, window.innerHeight];")
        check(inner == [width, height], "the window is %r, not %dx%d" % (inner, width, height))
        self.wait(lambda: self.js("return window.viewFrames > 0 && window.viewState !== null;"), 30,
                  "the page shows no frame")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, test, timeout, message):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if test():
                return
            time.sleep(0.1)
        self.shot("failed")
        raise AssertionError(message)

    def shot(self, name):
        self.driver.save_screenshot(os.path.join(self.shots, "%s-%s.png" % (name, self.size)))

    def state(self):
        return self.js("return window.viewState;")

    def instrument(self, name):
        return [t for t in self.state()["instruments"] if t["name"] == name][0]

    def pixels(self, points):
        """The canvas's (r, g, b) at frame pixels."""
        return self.js("""
            const c = document.getElementById('screen').getContext('2d');
            return arguments[0].map(p => Array.from(c.getImageData(p[0], p[1], 1, 1).data.slice(0, 3)));""",
                       points)

    def click(self, x, y):
        """A press and release at screen pixel (x, y), through the pointer."""
        from selenium.webdriver.common.action_chains import ActionChains

        canvas = self.driver.find_element("id", "screen")
        box = self.js("const b = arguments[0].getBoundingClientRect();"
                      "return [b.width, b.height, arguments[0].width, arguments[0].height];", canvas)
        dx = x * box[0] / box[2] - box[0] / 2
        dy = y * box[1] / box[3] - box[1] / 2
        ActionChains(self.driver).move_to_element_with_offset(canvas, dx, dy).click().perform()

    def press(self, selector):
        self.driver.find_element("css selector", selector).click()

    def check_layout(self):
        """The screen fits the window with the phone's aspect; the panel is reachable."""
        time.sleep(0.5)
        geometry = self.js("""
            const b = document.getElementById('screen').getBoundingClientRect();
            const s = document.getElementById('screen');
            return [b.left, b.top, b.right, b.bottom, s.width, s.height, window.innerWidth, window.innerHeight,
                    document.documentElement.scrollWidth];""")
        left, top, right, bottom, fw, fh, ww, wh, scroll_width = geometry
        check(left >= 0 and top >= 0 and right <= ww + 0.5 and bottom <= wh + 0.5,
              "the screen sticks out of the window: %r" % geometry)
        check(abs((right - left) / (bottom - top) - fw / fh) < 0.02, "the screen lost its aspect: %r" % geometry)
        check((right - left) >= ww * 0.45 or (bottom - top) >= wh * 0.6, "the screen is too small: %r" % geometry)
        check(scroll_width <= ww, "the page is wider than the window: %r" % geometry)
        for button in self.driver.find_elements("css selector", "#panel button"):
            check(button.size["height"] >= 30, "a button is too small to press: %r" % button.size)

    def quit(self):
        self.driver.quit()


def grid(width, height, top=0, bottom=None, across=12, down=20):
    bottom = height if bottom is None else bottom
    return [[int((i + 0.5) * width / across), int(top + (j + 0.5) * (bottom - top) / down)]
            for i in range(across) for j in range(down)]


def check_start_screen(page, screenshot):
    rows = read_png(screenshot)
    points = grid(len(rows[0]), len(rows))
    # The page may still show a frame from before the screenshot: give it time.
    deadline = time.time() + 15
    while True:
        shown = page.pixels(points)
        close = sum(1 for (x, y), got in zip(points, shown)
                    if all(abs(a - b) <= 40 for a, b in zip(got, rows[y][x])))
        if close >= 0.95 * len(points) or time.time() > deadline:
            break
        time.sleep(0.5)
    check(close >= 0.95 * len(points), "only %d of %d canvas pixels match the screenshot" % (close, len(points)))
    check(len({tuple(p) for p in shown}) >= 3, "the canvas is nearly of one colour")
    page.shot("start")


def start_screen_page(app, phone_dir, width, height, shots):
    """A page of the given window size, checked against the runner's screenshot of the start screen."""
    page = Page(app.address, width, height, shots)
    app.wait_line(lambda l: l.startswith("meterapp: screenshot"), 60)
    page.check_layout()
    check_start_screen(page, phone_dir + "/start.png")
    return page


def layout_road(meterapp, assets, phone_dir, shots):
    app = App(meterapp, assets, phone_dir, "wait 4\nscreenshot %s/start.png\n" % phone_dir)
    try:
        start_screen_page(app, phone_dir, 390, 844, shots).quit()
    finally:
        app.stop()


def rotate_road(meterapp, assets, phone_dir, shots):
    app = App(meterapp, assets, phone_dir, "wait 4\nscreenshot %s/start.png\n" % phone_dir)
    try:
        page = start_screen_page(app, phone_dir, 1280, 800, shots)
        state = page.state()
        check(state["screen"] == {"width": 1080, "height": 1920, "dpi": 420, "name": "SceneNewData"},
              "the page says %r" % state["screen"])
        check([t["name"] for t in state["instruments"]] == [CLAMP, METER], "instruments %r" % state["instruments"])

        # Rotate and back.
        page.press("#rotate")
        page.wait(lambda: page.js("return document.getElementById('screen').width;") == 1920, 10,
                  "the screen did not turn")
        page.check_layout()
        page.shot("turned")
        page.press("#rotate")
        page.wait(lambda: page.js("return document.getElementById('screen').width;") == 1080, 10,
                  "the screen did not turn back")
        app.wait_line(lambda l: l == "meterapp: screen turned to 1080x1920", 5)
        page.quit()
    finally:
        app.stop()


def measure_road(meterapp, assets, phone_dir, shots):
    app = App(meterapp, assets, phone_dir)
    try:
        page = Page(app.address, 1280, 800, shots)
        app.wait_line(lambda l: l == "meterapp: screen SceneNewData", 30)
        time.sleep(2)

        # Connect the first instrument; its first reading shows on the display.
        page.click(*FIRST_ROW)
        app.wait_line(lambda l: l.startswith("meterapp: connected to " + CLAMP), 20)
        page.wait(lambda: page.instrument(CLAMP)["connected"], 5, "the page does not show the link")
        display = grid(1080, 1920, top=150, bottom=900, across=24, down=24)
        before = page.pixels(display)
        page.wait(lambda: "0.35" in page.instrument(CLAMP)["lastLine"], 10, "the clamp sent no reading")

        def changed():
            after = page.pixels(display)
            return sum(1 for a, b in zip(before, after) if any(abs(p - q) > 60 for p, q in zip(a, b)))

        page.wait(lambda: changed() >= 4, 10, "the display did not change with the reading")
        page.shot("reading")

        # Two saves, then a comment typed on the keyboard into the newest record.
        page.click(*SAVE)
        app.wait_line(lambda l: l.startswith("meterapp: saved "), 10)
        time.sleep(3)
        mark = len(app.said())
        page.click(*SAVE)
        app.wait_line(lambda l: l.startswith("meterapp: saved "), 10, mark)
        time.sleep(1)
        page.click(*NEWEST_COMMENT)
        time.sleep(1.5)
        page.shot("comment-editor")
        from selenium.webdriver.common.action_chains import ActionChains

        ActionChains(page.driver).send_keys("Board 7x").perform()
        time.sleep(0.3)
        ActionChains(page.driver).send_keys("\ue003").perform()  # backspace
        time.sleep(0.5)
        mark = len(app.said())
        page.click(*COMMENT_OK)
        saved = app.wait_line(lambda l: l.startswith("meterapp: saved "), 10, mark)
        path = saved[len("meterapp: saved "):saved.rindex(" (")]
        text = open(path, encoding="utf-8", errors="replace").read()
        check("Board 7" in text and "Board 7x" not in text, "the data file holds no \"Board 7\":\n" + text)
        page.shot("commented")

        # Out of range: the link is lost.
        mark = len(app.said())
        page.press(".instrument[data-address='%s'] button[data-test=out]" % page.instrument(CLAMP)["address"])
        app.wait_line(lambda l: l.startswith("meterapp: disconnected from " + CLAMP), 20, mark)
        page.wait(lambda: not page.instrument(CLAMP)["connected"] and not page.instrument(CLAMP)["inRange"], 5,
                  "the page still shows the clamp linked and in range")
        time.sleep(1)
        page.shot("lost")
        page.quit()
    finally:
        app.stop()


def refused(address, path, data=None, headers=None):
    request = urllib.request.Request(address.rstrip("/") + path, data=data, headers=headers or {})
    try:
        urllib.request.urlopen(request, timeout=10)
    except urllib.error.HTTPError as e:
        return e.code
    return 200


def picture_road(meterapp, assets, phone_dir, shots):
    app = App(meterapp, assets, phone_dir)
    try:
        port = app.address.rstrip("/").rsplit(":", 1)[1]
        check(refused(app.address, "/", headers={"Host": "evil.example:" + port}) == 403, "a foreign Host was served")
        check(refused(app.address, "/input", b"rotate", {"Origin": "http://evil.example"}) == 403,
              "a foreign Origin was heard")
        check(refused(app.address, "/input", b"picture picker /etc/passwd") == 400, "the input named a file")
        check(refused(app.address, "/picture?to=picker", b"not a picture") == 415, "a text was taken as a picture")
        check(refused(app.address, "/../etc/passwd") == 404, "a path outside the page was served")

        page = Page(app.address, 390, 844, shots)
        page.check_layout()
        app.wait_line(lambda l: l == "meterapp: screen SceneNewData", 30)
        time.sleep(2)
        page.click(*FIRST_ROW)
        app.wait_line(lambda l: l.startswith("meterapp: connected to " + CLAMP), 20)
        time.sleep(1)
        check(page.state()["screen"]["name"] == "SceneMeasuring", "not measuring: %r" % page.state()["screen"])
        mark = len(app.said())
        chooser = page.driver.find_element("id", "pictureFile")
        chooser.send_keys(os.path.abspath(os.path.join(assets, "viewsamples", "floor-plan.png")))
        app.wait_line(lambda l: l == "meterapp: screen SceneDrawingEditor", 20, mark)
        time.sleep(2)
        page.shot("drawing-editor")

        # The wheel pinches: the picture on the canvas grows.
        points = grid(1920, 1080, top=150, bottom=1000, across=24, down=12)
        before = page.pixels(points)
        page.js("""const c = document.getElementById('screen'), b = c.getBoundingClientRect();
                   c.dispatchEvent(new WheelEvent('wheel', {deltaY: -500, clientX: b.left + b.width * 0.3,
                       clientY: b.top + b.height * 0.5, bubbles: true, cancelable: true}));""")
        time.sleep(2.5)
        after = page.pixels(points)
        changed = sum(1 for a, b in zip(before, after) if any(abs(p - q) > 60 for p, q in zip(a, b)))
        check(changed >= len(points) // 10, "the wheel did not zoom the drawing (%d points changed)" % changed)
        page.shot("drawing-zoomed")
        page.quit()
    finally:
        app.stop()


def main():
    roads = {"layout": layout_road, "rotate": rotate_road, "measure": measure_road, "picture": picture_road}
    if len(sys.argv) != 5 or sys.argv[4] not in roads:
        print(__doc__)
        return 2
    meterapp, assets, artefacts, road = sys.argv[1:]
    if not (os.path.exists(CHROMIUM) and os.path.exists(CHROMEDRIVER)):
        skip("no chromium or chromedriver")
    try:
        import selenium  # noqa: F401
    except ImportError:
        skip("no python3-selenium")
    shots = os.path.join(artefacts, "phone-view")
    os.makedirs(shots, exist_ok=True)
    phone_dir = tempfile.mkdtemp(prefix="phone-view-")
    try:
        roads[road](meterapp, assets, phone_dir, shots)
    finally:
        shutil.rmtree(phone_dir, ignore_errors=True)
    print("phone view %s road: passed" % road)
    return 0


if __name__ == "__main__":
    sys.exit(main())
