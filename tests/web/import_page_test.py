#!/usr/bin/python3
"""The template import page in a real browser against the app's own server.

The app (meterapp, on a free loopback port, in a fresh phone folder) serves
the page; headless Chromium shows it at a phone's size in English and in
Japanese. For each language the test checks the page's texts and that nothing
sticks out sideways, keeps a screenshot, picks a fixture workbook in the
page, calls the two page functions the app calls ("openFileChooser();" is
only checked to exist: a headless browser has no chooser), and checks the
messages the page sends and that the template is stored with its preview,
its sheet names and its workbook file. Then, as a plain browser does and as
the app's web view does: a file that is no workbook is reported as failed,
two quick taps store one template, taps still reach the page after its
first message, and the page asks for nothing the server lacks (no 404).

Usage: import_page_test.py METERAPP ASSETS ARTEFACT_DIR [LANGUAGE]
With a LANGUAGE (en, ja) only that language's case runs (one app and
browser each, so that CTest runs them apart).
Exit 0 passed, 1 failed, 77 skipped (no chromium, chromedriver or selenium).
"""

import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

SKIP = 77
APP_START_TIMEOUT_S = 60
IMPORT_TIMEOUT_S = 90
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
PHONE = {"width": 412, "height": 915, "pixelRatio": 2.625}  # 1080 x 2400 at 420 dpi

CASES = [
    # language, fixture file name, title the page shows
    ("en", "inspection.xlsx", "Import a template"),
    ("ja", "点検表 2024.xlsx", "テンプレートの取り込み"),
]


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


def make_workbook(path):
    import openpyxl

    book = openpyxl.Workbook()
    first = book.active
    first.title = "Cover"
    first["A1"] = "Inspection record"
    first["B2"] = 42
    second = book.create_sheet("Readings")
    second["A1"] = "Value"
    book.save(path)


def start_app(meterapp, assets, phone_dir):
    command = [meterapp, "--assets", assets, "--writable", phone_dir + "/writable",
               "--documents", phone_dir + "/Documents", "--port", "0", "--seconds", "300"]
    app = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    deadline = time.time() + APP_START_TIMEOUT_S
    while time.time() < deadline:
        line = app.stdout.readline()
        if not line:
            break
        if line.startswith("meterapp: serving "):
            # The app goes on printing; its pipe must not fill up.
            threading.Thread(target=lambda: [None for _ in app.stdout], daemon=True).start()
            return app, int(line.strip().rstrip("/").rsplit(":", 1)[1])
    app.kill()
    raise AssertionError("the app did not say its server address")


def browser(language):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--no-proxy-server",
                     "--disable-dev-shm-usage", "--lang=" + language):
        options.add_argument(argument)
    options.add_experimental_option("prefs", {"intl.accept_languages": language})
    options.add_experimental_option("mobileEmulation", {"deviceMetrics": PHONE})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def import_in_page(driver, port, workbook, title, shot):
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait

    driver.set_page_load_timeout(30)
    driver.get("http://127.0.0.1:%d/contents/import.html" % port)
    heading = driver.find_element(By.TAG_NAME, "h1").text
    check(heading == title, "the page's title is %r, not %r" % (heading, title))
    check(driver.execute_script("return typeof openFileChooser === 'function' && "
                                "typeof doImportFotEnginex === 'function';"),
          "the page lacks its two functions")
    overflow = driver.execute_script("return document.documentElement.scrollWidth - window.innerWidth;")
    check(overflow <= 0, "the page is %d px wider than the phone" % overflow)
    for button in driver.find_elements(By.CSS_SELECTOR, "button"):
        check(button.size["height"] >= 44, "a button is too small to tap: %r" % button.size)
    driver.save_screenshot(shot)

    # The file chooser's answer: the page's file input gets the workbook.
    chooser = driver.find_element(By.ID, "file")
    driver.execute_script("arguments[0].style.display = 'block';", chooser)
    chooser.send_keys(workbook)
    driver.execute_script("arguments[0].style.display = '';", chooser)
    name = os.path.basename(workbook)
    messages = driver.execute_script("return window.enginexMessages;")
    check(messages == ["import-filename-" + urllib.parse.quote(name, safe="-_.!~*'()")],
          "after the choice the page sent %r" % messages)

    driver.execute_script("doImportFotEnginex();")
    WebDriverWait(driver, IMPORT_TIMEOUT_S).until(
        lambda d: any(m in ("import-complete", "import-ng") for m in d.execute_script("return window.enginexMessages;")))
    messages = driver.execute_script("return window.enginexMessages;")
    check(messages[1:] == ["import-start", "import-complete"], "the import sent %r" % messages)
    driver.save_screenshot(shot.replace(".png", "-done.png"))
    return name


def check_stored(phone_dir, name):
    db = sqlite3.connect(phone_dir + "/writable/.rep.db")
    rows = db.execute("select SEQ, length(IMG), XLSX from TEMPLATE where NAME = ? and ENABLE = 1", (name,)).fetchall()
    check(len(rows) == 1, "templates named %r: %r" % (name, rows))
    seq, picture, xlsx = rows[0]
    check(picture and picture > 100, "the template has no preview")
    check(xlsx == "", "a file upload keeps no Base64 text")
    sheets = [r[0] for r in db.execute("select NAME from SHEETNAMES where TEMP_SEQ = ? order by NO", (seq,))]
    check(sheets == ["Cover", "Readings"], "sheet names %r" % sheets)
    stored = "%s/Documents/OVK-BT/.templates/%d.%s" % (phone_dir, seq, name)
    check(os.path.isfile(stored), "no template workbook at " + stored)


def templates_named(phone_dir, name):
    db = sqlite3.connect(phone_dir + "/writable/.rep.db")
    try:
        return db.execute("select count(*) from TEMPLATE where NAME = ? and ENABLE = 1", (name,)).fetchone()[0]
    finally:
        db.close()


def choose(driver, path):
    from selenium.webdriver.common.by import By

    chooser = driver.find_element(By.ID, "file")
    driver.execute_script("arguments[0].style.display = 'block';", chooser)
    chooser.send_keys(path)
    driver.execute_script("arguments[0].style.display = '';", chooser)


def tap(driver, element_id):
    """A tap where the element shows: nothing may cover it there."""
    from selenium.webdriver.common.by import By

    element = driver.find_element(By.ID, element_id)
    rect = driver.execute_script("var r = arguments[0].getBoundingClientRect();"
                                 "return [r.left + r.width / 2, r.top + r.height / 2];", element)
    on_top = driver.execute_script("return document.elementFromPoint(arguments[0], arguments[1]);", *rect)
    check(on_top == element, "something covers #%s" % element_id)
    # The page's own handler, as a tap there runs it (the driver's own click
    # can wait on a page that is busy uploading).
    driver.execute_script("arguments[0].click();", element)


def wait_for_end(driver, count):
    """Until the page has reported the end of its count-th upload."""
    from selenium.webdriver.support.ui import WebDriverWait

    ends = "return window.enginexMessages.filter(function (m) {" \
           " return m === 'import-complete' || m === 'import-ng'; }).length;"
    WebDriverWait(driver, IMPORT_TIMEOUT_S).until(lambda d: d.execute_script(ends) >= count)


def page_roads(driver, port, phone_dir, shot):
    """The page as a plain browser and as the app's web view use it."""
    from selenium.webdriver.common.by import By

    driver.get("http://127.0.0.1:%d/contents/import.html" % port)
    texts = driver.execute_script("return [document.getElementById('status').textContent];")
    check(texts == [""], "the page starts with a status %r" % texts)

    # A file named like a workbook that is none: reported as failed, nothing stored.
    broken = os.path.join(phone_dir, "broken.xlsx")
    with open(broken, "w") as out:
        out.write("this is not a workbook")
    choose(driver, broken)
    tap(driver, "import")
    wait_for_end(driver, 1)
    status = driver.find_element(By.ID, "status")
    check(status.get_attribute("class") == "status error" and status.text == "The import failed.",
          "a broken workbook shows %r (%s)" % (status.text, status.get_attribute("class")))
    check(driver.execute_script("return window.enginexMessages.slice(-1)[0];") == "import-ng",
          "a broken workbook did not report import-ng")
    check(templates_named(phone_dir, "broken.xlsx") == 0, "a broken workbook was stored")
    driver.save_screenshot(shot.replace(".png", "-broken.png"))

    # Two quick taps: one upload, one template.
    twice = os.path.join(phone_dir, "twice.xlsx")
    make_workbook(twice)
    choose(driver, twice)
    # The tap, a new choice and a second tap in one go, before any answer.
    off = driver.execute_script(
        "var b = document.getElementById('import'), i = document.getElementById('file');"
        "b.click(); var first = b.disabled;"
        "i.dispatchEvent(new Event('change')); var second = b.disabled;"
        "b.click(); return [first, second];")
    check(off == [True, True], "the import button is enabled while the upload runs: %r" % off)
    wait_for_end(driver, 2)
    time.sleep(1)  # a second upload, had it gone out, would be stored by now
    check(templates_named(phone_dir, "twice.xlsx") == 1,
          "two taps stored %d templates" % templates_named(phone_dir, "twice.xlsx"))
    check(status.text == "The workbook was sent.", "a stored workbook shows %r" % status.text)

    # As in the app: once the page has sent its messages, taps still reach it.
    driver.get("http://127.0.0.1:%d/contents/import.html" % port)
    driver.execute_script("openFileChooser();")  # the app's call; headless has no chooser
    after = os.path.join(phone_dir, "after.xlsx")
    make_workbook(after)
    choose(driver, after)
    time.sleep(0.5)  # the message's frame is in the page now
    tap(driver, "choose")
    tap(driver, "import")
    wait_for_end(driver, 1)
    check(templates_named(phone_dir, "after.xlsx") == 1, "a tap after the first message did not import")
    driver.refresh()
    tap(driver, "choose")

    missing = [entry["message"] for entry in driver.get_log("browser") if "404" in entry["message"]]
    check(not missing, "the page asked for what the server lacks: %r" % missing)


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__)
        return 2
    meterapp, assets, artefacts = sys.argv[1:4]
    cases = [case for case in CASES if len(sys.argv) == 4 or case[0] == sys.argv[4]]
    if not cases:
        print(__doc__)
        return 2
    for program in (CHROMIUM, CHROMEDRIVER):
        if not os.access(program, os.X_OK):
            skip(program + " is missing (apt-get install chromium chromium-driver)")
    try:
        import selenium  # noqa: F401
        import openpyxl  # noqa: F401
    except ImportError as missing:
        skip("%s (apt-get install python3-selenium python3-openpyxl)" % missing)
    os.makedirs(artefacts, exist_ok=True)

    failures = 0
    for language, file_name, title in cases:
        phone_dir = tempfile.mkdtemp(prefix="import-page-")
        app = None
        driver = None
        try:
            workbook = os.path.join(phone_dir, file_name)
            make_workbook(workbook)
            app, port = start_app(meterapp, assets, phone_dir)
            driver = browser(language)
            shot = os.path.join(artefacts, "import-page-%s.png" % language)
            name = import_in_page(driver, port, workbook, title, shot)
            check_stored(phone_dir, name)
            if language == "en":
                page_roads(driver, port, phone_dir, shot)
            print("passed: %s (%s), screenshot %s" % (language, name, shot))
        except Exception as error:  # one language failing still tries the other
            failures += 1
            print("FAILED: %s: %s" % (language, error))
        finally:
            if driver:
                driver.quit()
            if app:
                app.send_signal(signal.SIGINT)
                try:
                    app.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    app.kill()
            shutil.rmtree(phone_dir, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
