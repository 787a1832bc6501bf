#!/usr/bin/python3
"""The phone view in a real browser against the runner binary.

The runner (meterapp, in a fresh phone folder, with the view on a free
loopback port) shows its screen in headless Chromium; the test clicks,
types and presses the page's buttons as a person would and checks what the
app did. Five roads, each with its own runner and browser, started side by side:

  layout   (a 390 x 844 window): the page shows the start screen (pixels of
           the canvas against the runner's own screenshot of that frame).
  rotate   (1280 x 800): the same; rotate turns the screen and back; the
           page names the documents folder and dims the screen while the
           app is in the background.
  measure  (1280 x 800): a click on the device list's first instrument
           connects it and a reading appears on the display; the panel's Next
           reading and its field send a reading at once; taking the
           instrument out of range loses the link.
  comment  (1280 x 800): connected as in measure, two saves of two
           readings; after the panel's text field had the keys, a touch on
           the screen takes them: typing and a paste into a record's comment
           editor reach the data file, and the page says where keys go.
  picture  (390 x 844): the server refuses foreign Host and Origin headers
           and file names in the input; connected on the measuring screen, a
           file that is no picture is refused and the page says so, and a
           picture file chosen in the page's picker opens the drawing editor,
           and the wheel pinches its picture larger; the editor's Picture
           has the page ask for one at once and show the host's answers; a
           picture for the camera waits while the app asks the picker, and
           one the app cannot open is handed in and the page says so.
  session  (1280 x 800): the multimeter's own session plays again once it has
           ended, and from its start after its link dropped; slow presses of
           a panel button all count while its state streams.
  pages    (three pages of 1280 x 800 beside 200 slow clients and 20 watchers
           of the test's own): every page keeps its one poll and shows the
           phone, and a click in one of them reaches the app.
  control  (two pages of 1280 x 800): a page's tap lands whole while another
           holds a finger down; the page that acted last controls and the
           other says it watches, until Take control; a page reloaded with a
           finger down lifts it, and the server lifts the finger of a page
           whose polls stopped.

Screenshots of the page go to ARTEFACT_DIR/phone-view/.

Usage: phone_view_test.py METERAPP ASSETS ARTEFACT_DIR layout|rotate|measure|comment|picture|session|pages|control
Exit 0 passed, 1 failed, 77 skipped (no chromium, chromedriver or selenium).
"""

import base64
import contextlib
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

SKIP = 77
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
START_TIMEOUT_S = 60
CLAMP = "OVKQ102RBT-2310452"
METER = "OVKQ101RBT-2208133"
# The clamp starts a measurement 2 s after the link is up and sends a reading
# every 2 s.
CLAMP_SCRIPT = """wait 2
line OVKQ102RBT,START
line OVKQ102RBT,40mA, 0.35,mA,WIDE,RMS
wait 2
line OVKQ102RBT,40mA, 0.41,mA,WIDE,RMS
wait 2
line OVKQ102RBT,40mA, 0.38,mA,WIDE,RMS
wait 2
line OVKQ102RBT,40mA, 1.27,mA,WIDE,RMS
wait 600
"""
# Places on the 1080 x 1920 screen: the device list's first row, the save
# button, the newest record's first comment cell (of two), the comment
# editor's OK.
FIRST_ROW = (527, 227)
SECOND_ROW = (527, 308)
# A place on the device list's screen where a held finger does nothing.
BLANK = (540, 1500)
# The multimeter's own session: its first reading and its closing line.
METER_FIRST = "OVKQ101RBT,DCV,,AUTO,+, 1.502,V"
METER_END = "OVKQ101RBT,END"
# The records list's NEW badges (red) on its two rows.
NEW_BADGES = [[37, 845], [37, 926]]
# The model badges (blue) of the device list's two rows.
ROW_BADGES = [[125, 225], [125, 306]]
SAVE = (540, 1833)
# The drawing editor (1920 x 1080): its add-view button and the menu's Picture.
ADD_VIEW = (177, 36)
MENU_PICTURE = (814, 538)
NEWEST_COMMENT = (758, 867)
COMMENT_OK = (371, 1026)


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def png_size(path):
    """Width and height of a PNG file."""
    data = open(path, "rb").read(24)
    check(data[:8] == b"\x89PNG\r\n\x1a\n", path + " is no PNG")
    return struct.unpack(">II", data[16:24])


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
        self.start(command)

    def start(self, command):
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
    """The view in headless Chromium at one window size.

    The browser starts on a thread of its own, so that it comes up while the
    runner does; open() waits for it and loads the view."""

    def __init__(self, width, height, shots):
        self.shots = shots
        self.width, self.height = width, height
        self.size = "%dx%d" % (width, height)
        self.driver = None
        self.failure = None
        self.starting = threading.Thread(target=self._start, daemon=True)
        self.starting.start()

    def _start(self):
        try:
            self.driver = self._launch(self.width, self.height)
        except Exception as e:  # handed to open()
            self.failure = e

    @staticmethod
    def _launch(width, height):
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
        driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        driver.set_page_load_timeout(30)
        return driver

    def open(self, address):
        self.starting.join()
        if self.failure:
            raise self.failure
        width, height = self.width, self.height
        self.driver.get(address)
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

    def wait_for_instruments(self):
        """Until the device list shows both instruments' rows."""
        self.wait(lambda: all(b > r + 80 for r, _, b in self.pixels(ROW_BADGES)), 30,
                  "the device list shows no instruments")

    def png_pixels(self, path, points):
        """The (r, g, b) of a PNG file at pixels, decoded by the browser."""
        data = base64.b64encode(open(path, "rb").read()).decode()
        return self.driver.execute_async_script("""
            const [data, points, done] = arguments;
            const picture = new Image();
            picture.onload = () => {
                const c = document.createElement('canvas');
                c.width = picture.width;
                c.height = picture.height;
                const g = c.getContext('2d');
                g.drawImage(picture, 0, 0);
                done(points.map(p => Array.from(g.getImageData(p[0], p[1], 1, 1).data.slice(0, 3))));
            };
            picture.onerror = () => done(null);
            picture.src = 'data:image/png;base64,' + data;""", data, points)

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
        self.starting.join()
        if self.driver:
            self.driver.quit()
            self.driver = None


def grid(width, height, top=0, bottom=None, across=12, down=20):
    bottom = height if bottom is None else bottom
    return [[int((i + 0.5) * width / across), int(top + (j + 0.5) * (bottom - top) / down)]
            for i in range(across) for j in range(down)]


def check_start_screen(page, screenshot):
    points = grid(*png_size(screenshot))
    wanted = page.png_pixels(screenshot, points)
    check(wanted is not None, screenshot + " does not decode")
    # The page may still show a frame from before the screenshot: give it time.
    deadline = time.time() + 15
    while True:
        shown = page.pixels(points)
        close = sum(1 for got, want in zip(shown, wanted) if all(abs(a - b) <= 40 for a, b in zip(got, want)))
        if close >= 0.95 * len(points) or time.time() > deadline:
            break
        time.sleep(0.2)
    check(close >= 0.95 * len(points), "only %d of %d canvas pixels match the screenshot" % (close, len(points)))
    check(len({tuple(p) for p in shown}) >= 3, "the canvas is nearly of one colour")
    page.shot("start")


@contextlib.contextmanager
def app_and_page(meterapp, assets, phone_dir, width, height, shots, script=None):
    """The runner and a browser of the given window size, started side by side."""
    page = Page(width, height, shots)
    try:
        app = App(meterapp, assets, phone_dir, script)
        try:
            yield app, page
        finally:
            # The runner ends while the browser does.
            app.process.terminate()
            page.quit()
            app.stop()
    finally:
        page.quit()


def start_screen_page(app, page, phone_dir):
    """The page, checked against the runner's screenshot of the start screen."""
    page.open(app.address)
    app.wait_line(lambda l: l.startswith("meterapp: screenshot"), 60)
    page.check_layout()
    check_start_screen(page, phone_dir + "/start.png")
    return page


def layout_road(meterapp, assets, phone_dir, shots):
    script = "wait 4\nscreenshot %s/start.png\n" % phone_dir
    with app_and_page(meterapp, assets, phone_dir, 390, 844, shots, script) as (app, page):
        start_screen_page(app, page, phone_dir)


def rotate_road(meterapp, assets, phone_dir, shots):
    script = "wait 4\nscreenshot %s/start.png\n" % phone_dir
    with app_and_page(meterapp, assets, phone_dir, 1280, 800, shots, script) as (app, page):
        start_screen_page(app, page, phone_dir)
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

        # In the background the screen is dimmed; the documents folder is named.
        check(page.driver.find_element("id", "documents").text == "Documents folder: " + phone_dir + "/Documents",
              "the page names no documents folder")
        page.press("#background")
        app.wait_line(lambda l: l == "meterapp: the app is in the background", 5)
        page.wait(lambda: page.js("return getComputedStyle(document.getElementById('screen')).opacity;") == "0.45", 5,
                  "the screen is not dimmed in the background")
        page.shot("background")
        page.press("#foreground")
        page.wait(lambda: page.js("return getComputedStyle(document.getElementById('screen')).opacity;") == "1", 5,
                  "the screen stays dimmed in the foreground")


def connect_and_read(app, page, shoot):
    """On the device list, the first instrument connected; its first reading shows on the display."""
    page.open(app.address)
    app.wait_line(lambda l: l == "meterapp: screen SceneNewData", 30)
    page.wait_for_instruments()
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
    if shoot:
        page.shot("reading")


def measure_road(meterapp, assets, phone_dir, shots):
    with app_and_page(meterapp, assets, phone_dir, 1280, 800, shots) as (app, page):
        connect_and_read(app, page, True)

        # The panel: the next reading at once (the session's own comes 2 s
        # after the first), then a line of the person's own.
        box = ".instrument[data-address='%s'] " % page.instrument(CLAMP)["address"]
        following = page.instrument(CLAMP)["reading"]
        check(following == "OVKQ102RBT,40mA, 0.41,mA,WIDE,RMS", "the next reading is %r" % following)
        page.wait(lambda: page.js("return document.querySelector(arguments[0]).value;",
                                  box + "input[data-test=reading]") == following, 5,
                  "the field does not show the next reading")
        page.press(box + "button[data-test=measure]")
        page.wait(lambda: page.instrument(CLAMP)["lastLine"] == following, 1, "Next reading sent nothing")
        chosen = "OVKQ102RBT,40mA, 9.99,mA,WIDE,RMS"
        field = page.driver.find_element("css selector", box + "input[data-test=reading]")
        field.clear()
        field.send_keys(chosen)
        page.press(box + "button[data-test=send]")
        page.wait(lambda: page.instrument(CLAMP)["lastLine"] == chosen, 1.5, "the field's line was not sent")
        page.shot("sent")

        # Out of range: the link is lost.
        mark = len(app.said())
        page.press(".instrument[data-address='%s'] button[data-test=out]" % page.instrument(CLAMP)["address"])
        app.wait_line(lambda l: l.startswith("meterapp: disconnected from " + CLAMP), 20, mark)
        page.wait(lambda: not page.instrument(CLAMP)["connected"] and not page.instrument(CLAMP)["inRange"], 5,
                  "the page still shows the clamp linked and in range")
        time.sleep(1)
        page.shot("lost")


def comment_road(meterapp, assets, phone_dir, shots):
    with app_and_page(meterapp, assets, phone_dir, 1280, 800, shots) as (app, page):
        connect_and_read(app, page, False)

        # Two saves of two readings, then a comment typed on the keyboard into the newest record.
        page.click(*SAVE)
        app.wait_line(lambda l: l.startswith("meterapp: saved "), 10)
        page.wait(lambda: "0.41" in page.instrument(CLAMP)["lastLine"], 10, "the clamp sent no second reading")
        mark = len(app.said())
        page.click(*SAVE)
        app.wait_line(lambda l: l.startswith("meterapp: saved "), 10, mark)
        page.wait(lambda: all(r > g + 80 for r, g, _ in page.pixels(NEW_BADGES)), 10,
                  "the records list does not show both records")
        # The panel's field used once: the keys are the field's until the screen is touched.
        field = page.driver.find_element("id", "text")
        field.click()
        page.wait(lambda: page.js("return window.viewKeys;") == "field", 2, "the page does not say keys go to the field")
        check(not page.state()["editing"], "an edit box is open before the comment editor")
        page.click(*NEWEST_COMMENT)
        time.sleep(1.5)
        page.shot("comment-editor")
        page.wait(lambda: page.js("return window.viewKeys;") == "app", 3,
                  "the page does not say keys go to the app's edit box")
        check(page.js("return document.activeElement.id;") == "screen", "the screen did not take the keys")
        from selenium.webdriver.common.action_chains import ActionChains

        ActionChains(page.driver).send_keys("Board 7x").perform()
        time.sleep(0.3)
        ActionChains(page.driver).send_keys("\ue003").perform()  # backspace
        # A paste over the screen types the clipboard's text.
        page.js("""const d = new DataTransfer(); d.setData('text/plain', '!');
                   document.getElementById('screen').dispatchEvent(
                       new ClipboardEvent('paste', {clipboardData: d, bubbles: true, cancelable: true}));""")
        time.sleep(0.5)
        check(field.get_attribute("value") == "", "keys went to the panel's field: %r" % field.get_attribute("value"))
        mark = len(app.said())
        page.click(*COMMENT_OK)
        saved = app.wait_line(lambda l: l.startswith("meterapp: saved "), 10, mark)
        path = saved[len("meterapp: saved "):saved.rindex(" (")]
        text = open(path, encoding="utf-8", errors="replace").read()
        check("Board 7!" in text and "Board 7x" not in text, "the data file holds no \"Board 7!\":\n" + text)
        page.shot("commented")


def session_road(meterapp, assets, phone_dir, shots):
    with app_and_page(meterapp, assets, phone_dir, 1280, 800, shots) as (app, page):
        page.open(app.address)
        app.wait_line(lambda l: l == "meterapp: screen SceneNewData", 30)
        page.wait_for_instruments()
        page.click(*SECOND_ROW)
        app.wait_line(lambda l: l.startswith("meterapp: connected to " + METER), 20)
        # The session ends and plays again while connected.
        page.wait(lambda: page.instrument(METER)["lastLine"] == METER_END, 20, "the session did not end")
        page.wait(lambda: page.instrument(METER)["lastLine"] == METER_FIRST, 5, "the session did not play again")
        # Dropped mid-session: the next connection starts it over.
        page.wait(lambda: "101.2" in page.instrument(METER)["lastLine"], 10, "the session did not go on")
        mark = len(app.said())
        box = ".instrument[data-address='%s'] " % page.instrument(METER)["address"]
        page.press(box + "button[data-test=drop]")
        app.wait_line(lambda l: l.startswith("meterapp: disconnected from " + METER), 20, mark)
        app.wait_line(lambda l: l.startswith("meterapp: connected to " + METER), 30, mark)
        page.wait(lambda: page.instrument(METER)["lastLine"] == METER_FIRST, 10,
                  "the session did not start over on the new connection")
        page.shot("session-again")

        # The panel's buttons take slow presses while the state streams
        # (a reading every half second changes the box under the pointer).
        from selenium.webdriver.common.action_chains import ActionChains

        page.js("""window.sent = [];
                   const fetchNow = window.fetch;
                   window.fetch = (url, options) => {
                       if (options && options.body) window.sent.push(String(options.body));
                       return fetchNow(url, options);
                   };""")
        clamp = ".instrument[data-address='%s'] button[data-test=measure]" % page.instrument(CLAMP)["address"]
        states = page.js("return window.viewState;")
        for _ in range(5):
            button = page.driver.find_element("css selector", clamp)
            ActionChains(page.driver).click_and_hold(button).pause(1.0).release().perform()
        check(page.js("return window.viewState;") != states, "the state did not change during the presses")
        pressed = [line for body in page.js("return window.sent;") for line in body.split("\n") if "measure" in line]
        check(len(pressed) == 5, "%d of 5 presses reached the view" % len(pressed))


class SlowClients:
    """200 slow connections of every kind and 20 watchers polling as pages
    do, on loopback, until stopped."""

    def __init__(self, address):
        import socket

        self.port = int(address.rstrip("/").rsplit(":", 1)[1])
        host = "Host: 127.0.0.1:%d\r\n" % self.port
        self.sockets = []
        for i in range(200):
            s = socket.create_connection(("127.0.0.1", self.port))
            if i % 4 == 0:
                s.sendall(("GET / HTTP/1.1\r\n" + host + "X-Slow: ").encode())
            elif i % 4 == 1:
                s.sendall(("POST /picture?to=picker HTTP/1.1\r\n" + host +
                           "Content-Length: 33554432\r\n\r\n").encode() + b"\x89PNG\r\n\x1a\n")
            elif i % 4 == 2:
                s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1024)
                s.sendall(("GET / HTTP/1.1\r\n" + host + "\r\n").encode() * 20)
            self.sockets.append(s)
        self.stopped = threading.Event()
        self.polls = 0
        self.threads = [threading.Thread(target=self._watch, args=(w,), daemon=True) for w in range(20)]
        for t in self.threads:
            t.start()

    def _watch(self, w):
        frame = state = "0"
        while not self.stopped.is_set():
            url = "http://127.0.0.1:%d/update?page=watcher%d&frame=%s&state=%s" % (self.port, w, frame, state)
            try:
                with urllib.request.urlopen(url, timeout=10) as r:
                    frame = r.headers.get("X-Frame") or frame
                    state = r.headers.get("X-State") or state
                    r.read()
                self.polls += 1
            except Exception:
                time.sleep(0.2)

    def stop(self):
        self.stopped.set()
        for t in self.threads:
            t.join(15)
        for s in self.sockets:
            s.close()


def pages_road(meterapp, assets, phone_dir, shots):
    with app_and_page(meterapp, assets, phone_dir, 1280, 800, shots) as (app, page):
        page.open(app.address)
        app.wait_line(lambda l: l == "meterapp: screen SceneNewData", 30)
        page.wait_for_instruments()
        slow = SlowClients(app.address)
        try:
            windows = [page.driver.current_window_handle]
            for _ in range(2):
                page.driver.switch_to.new_window("tab")
                page.driver.get(app.address)
                windows.append(page.driver.current_window_handle)
            for w in windows:
                page.driver.switch_to.window(w)
                page.wait(lambda: page.js("return window.viewFrames > 0 && window.viewState !== null;"), 15,
                          "a page shows no frame beside the slow clients")
            frames = []
            for w in windows:
                page.driver.switch_to.window(w)
                frames.append(page.js("return window.viewFrames;"))
            # A click in the second page reaches the app; every page shows what it did.
            page.driver.switch_to.window(windows[1])
            started = time.time()
            page.click(*FIRST_ROW)
            app.wait_line(lambda l: l.startswith("meterapp: connected to " + CLAMP), 20)
            check(time.time() - started < 10, "the click took %.1f s to connect" % (time.time() - started))
            for i, w in enumerate(windows):
                page.driver.switch_to.window(w)
                page.wait(lambda: page.js("return window.viewFrames;") > frames[i], 15,
                          "page %d shows no new frame" % i)
                page.wait(lambda: page.instrument(CLAMP)["connected"], 10, "page %d does not show the link" % i)
                asked = page.js("return performance.getEntriesByType('resource').map(e => new URL(e.name).pathname);")
                check(set(asked) <= {"/update", "/input", "/favicon.ico"}, "page %d asked for %r" % (i, sorted(set(asked))))
            page.shot("pages")
            check(slow.polls >= 20, "the watchers were answered %d times" % slow.polls)
        finally:
            slow.stop()


def post_input(address, page, lines):
    request = urllib.request.Request(address.rstrip("/") + "/input?page=" + page, data=lines.encode())
    with urllib.request.urlopen(request, timeout=10) as r:
        return r.status


def control_road(meterapp, assets, phone_dir, shots):
    with app_and_page(meterapp, assets, phone_dir, 1280, 800, shots) as (app, page):
        from selenium.webdriver.common.action_chains import ActionChains

        page.open(app.address)
        app.wait_line(lambda l: l == "meterapp: screen SceneNewData", 30)
        page.wait_for_instruments()
        first = page.driver.current_window_handle
        page.driver.switch_to.new_window("window")
        page.driver.get(app.address)
        page.wait(lambda: page.js("return window.viewFrames > 0 && window.viewState !== null;"), 15,
                  "the second page shows no frame")
        second = page.driver.current_window_handle

        def on(window):
            page.driver.switch_to.window(window)
            return page

        def touches():
            return page.state()["touches"]

        # Another page holds a finger down (a client of the test's own, so
        # that nothing of the browser's lifts it); the page's tap lands whole.
        urllib.request.urlopen(app.address + "update?page=other&frame=0&state=0", timeout=10).read()
        check(post_input(app.address, "other", "touch began 0 %d %d" % BLANK) == 204, "the finger was refused")
        on(second).wait(lambda: touches() == 1, 5, "the other page's finger is not down")
        check(page.js("return window.viewControl;") == "other", "the page does not say another controls")
        page.click(*FIRST_ROW)
        app.wait_line(lambda l: l.startswith("meterapp: connected to " + CLAMP), 20)
        page.wait(lambda: page.js("return window.viewControl;") == "this", 5, "the page does not say it controls")
        on(first).wait(lambda: page.js("return window.viewControl;") == "other", 5,
                       "the first page does not say it watches")
        check("Another page controls" in page.driver.find_element("id", "control").text, "no word of who controls")
        page.shot("watching")
        page.press("#takeControl")
        page.wait(lambda: page.js("return window.viewControl;") == "this", 5, "Take control did not take it")
        on(second).wait(lambda: page.js("return window.viewControl;") == "other", 5, "the second page still controls")
        check(touches() == 0, "a finger is still down")

        # A page reloaded with its finger down lifts it as it goes.
        on(first)
        canvas = page.driver.find_element("id", "screen")
        box = page.js("const b = arguments[0].getBoundingClientRect(); return [b.width, b.height];", canvas)
        ActionChains(page.driver).move_to_element_with_offset(
            canvas, BLANK[0] * box[0] / 1080 - box[0] / 2, BLANK[1] * box[1] / 1920 - box[1] / 2).click_and_hold().perform()
        page.wait(lambda: touches() == 1, 5, "the held finger is not down")
        reloaded = time.time()
        page.driver.refresh()
        on(second).wait(lambda: touches() == 0, 5, "the reloaded page left its finger down")
        check(time.time() - reloaded < 3.5, "the finger was lifted only %.1f s after the reload" % (time.time() - reloaded))

        # A page whose polls stop has its finger lifted by the server.
        check(post_input(app.address, "frozen", "touch began 0 %d %d" % BLANK) == 204, "the finger was refused")
        page.wait(lambda: touches() == 1, 5, "the frozen page's finger is not down")
        page.wait(lambda: touches() == 0, 10, "the finger of a page gone quiet stays down")


def refused(address, path, data=None, headers=None):
    request = urllib.request.Request(address.rstrip("/") + path, data=data, headers=headers or {})
    try:
        urllib.request.urlopen(request, timeout=10)
    except urllib.error.HTTPError as e:
        return e.code
    return 200


def picture_road(meterapp, assets, phone_dir, shots):
    with app_and_page(meterapp, assets, phone_dir, 390, 844, shots) as (app, page):
        port = app.address.rstrip("/").rsplit(":", 1)[1]
        check(refused(app.address, "/", headers={"Host": "evil.example:" + port}) == 403, "a foreign Host was served")
        check(refused(app.address, "/input", b"rotate", {"Origin": "http://evil.example"}) == 403,
              "a foreign Origin was heard")
        check(refused(app.address, "/input", b"picture picker /etc/passwd") == 400, "the input named a file")
        check(refused(app.address, "/picture?to=picker", b"not a picture") == 415, "a text was taken as a picture")
        check(refused(app.address, "/../etc/passwd") == 404, "a path outside the page was served")

        page.open(app.address)
        page.check_layout()
        app.wait_line(lambda l: l == "meterapp: screen SceneNewData", 30)
        page.wait_for_instruments()
        page.click(*FIRST_ROW)
        app.wait_line(lambda l: l.startswith("meterapp: connected to " + CLAMP), 20)
        time.sleep(1)
        check(page.state()["screen"]["name"] == "SceneMeasuring", "not measuring: %r" % page.state()["screen"])
        mark = len(app.said())
        chooser = page.driver.find_element("id", "pictureFile")
        # A file that is no picture is refused, and the page says so.
        with open(phone_dir + "/notes.png", "w") as f:
            f.write("not a picture")
        chooser.send_keys(phone_dir + "/notes.png")
        page.wait(lambda: "no PNG or JPEG" in page.driver.find_element("id", "pictureNote").text, 5,
                  "the page does not tell that the file was refused")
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

        def changed():
            after = page.pixels(points)
            return sum(1 for a, b in zip(before, after) if any(abs(p - q) > 60 for p, q in zip(a, b)))

        page.wait(lambda: changed() >= len(points) // 10, 10, "the wheel did not zoom the drawing")
        page.shot("drawing-zoomed")

        # The editor's add-view button and the menu's Picture: the app asks
        # the host's picker, and the page asks the person at once.
        mark = len(app.said())
        page.click(*ADD_VIEW)
        time.sleep(1)
        page.click(*MENU_PICTURE)
        app.wait_line(lambda l: l == "host: showImageUI()", 10, mark)
        page.wait(lambda: page.driver.find_element("id", "pictureAsk").is_displayed(), 5,
                  "the page does not ask for the picture")
        check("asks the picker" in page.driver.find_element("id", "pictureAsk").text, "the request names no picker")
        check("showImageUI()" in page.driver.find_element("id", "host").text, "the host's answer is not shown")
        page.shot("picture-asked")
        # A picture for the camera waits while the app asks the picker.
        note = lambda: page.driver.find_element("id", "pictureNote").text
        page.js("document.getElementById('pictureBy').value = 'camera';")
        page.press("button[data-test=sample-0]")
        page.wait(lambda: "waits until it asks the camera" in note(), 5, "the camera's picture answered the picker")
        check(page.driver.find_element("id", "pictureAsk").is_displayed(), "the request went with the wrong answer")
        page.js("document.getElementById('pictureBy').value = 'picker';")
        page.press("button[data-test=sample-1]")
        app.wait_line(lambda l: l.startswith("host: sendImageData(") and "switchboard" in l, 10, mark)
        page.wait(lambda: not page.driver.find_element("id", "pictureAsk").is_displayed(), 5,
                  "the request stays after the answer")
        check(not any("floor-plan" in l for l in app.said()[mark:]), "the camera's picture was handed in")

        # Asked for none, a picture the app cannot open is handed in and told.
        with open(phone_dir + "/broken.png", "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + b"\0" * 200)
        chooser.send_keys(phone_dir + "/broken.png")
        app.wait_line(lambda l: l.startswith("host: sendImageData(") and "picture-" in l, 10, mark)
        page.wait(lambda: "cannot open" in note(), 5, "the page does not tell that the app cannot open the picture")
        page.shot("picture-unopened")


def main():
    roads = {"layout": layout_road, "rotate": rotate_road, "measure": measure_road, "comment": comment_road,
             "picture": picture_road, "session": session_road, "pages": pages_road, "control": control_road}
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
