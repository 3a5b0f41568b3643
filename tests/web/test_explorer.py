"""The insolation explorer as a student uses it, in headless Chromium (selenium): the page loads
from a static server on 127.0.0.1 and from a local folder, opens on 65N at the June solstice with
today's value, and every view shows the library's values (to 1e-12 relative: WebAssembly's
mathematical functions are not the C library's) for the inputs set on the page; the CSV it
downloads has insol-grid's columns and values; the map follows a change of epoch at once (a test
of its own, marked timed); the page works with the keyboard and on a phone's width. A screenshot
of each view is saved in the test's folder (and in INSOL_SCREENSHOTS, when set).

Run by CTest with INSOL_WEB at the built page's folder, INSOL_GRID at insol-grid, INSOL_SOURCE at
the source tree and PYTHONPATH at the build's python folder. The browser is driven through a
chromedriver that the test starts on 127.0.0.1.
"""
import csv
import functools
import http.server
import io
import os
import re
import shutil
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import insol

sys.path.insert(0, os.path.join(os.environ["INSOL_SOURCE"], "tests", "support"))
from same_rules import same_rule_cases  # noqa: E402

webdriver = pytest.importorskip("selenium.webdriver")
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

WEB = os.environ["INSOL_WEB"]
GRID = os.environ["INSOL_GRID"]
COEFFICIENTS = os.path.join(os.environ["INSOL_SOURCE"], "data", "INSOL.IN")
TOLERANCE = 1e-12
measured = {"largest relative difference": 0.0}


def close(value, expected):
    difference = abs(value - expected) / max(abs(expected), 1e-300)
    measured["largest relative difference"] = max(measured["largest relative difference"],
                                                  difference)
    return difference <= TOLERANCE


@pytest.fixture(scope="module")
def server():
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=WEB)
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=httpd.serve_forever, daemon=True)
    thread.start()
    yield f"http://127.0.0.1:{httpd.server_address[1]}/index.html"
    httpd.shutdown()


@pytest.fixture(scope="module")
def downloads(tmp_path_factory):
    return tmp_path_factory.mktemp("downloads")


@pytest.fixture(scope="module")
def driver_address(tmp_path_factory):
    """The address of a chromedriver of the test's own, on 127.0.0.1 and a port it chose: the
    driver that selenium starts itself is checked at "localhost", which a minimal system's
    /etc/hosts may not name."""
    program = shutil.which("chromedriver")
    if program is None:
        pytest.fail("chromedriver is not on the PATH (Debian's chromium-driver)", pytrace=False)
    log = tmp_path_factory.mktemp("chromedriver") / "log"
    with open(log, "w") as output:
        driver = subprocess.Popen([program, "--port=0"], stdout=output, stderr=subprocess.STDOUT)
    deadline = time.monotonic() + 60  # a ceiling: it starts in milliseconds
    started = None
    while started is None and driver.poll() is None and time.monotonic() < deadline:
        started = re.search(r"started successfully on port (\d+)", log.read_text())
        time.sleep(0.01)
    if started is None:
        driver.kill()
        pytest.fail(f"chromedriver did not start: {log.read_text().strip()}", pytrace=False)
    yield f"http://127.0.0.1:{started.group(1)}"
    driver.terminate()
    driver.wait()


@pytest.fixture(scope="module")
def browser(downloads, driver_address):
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--disable-gpu", "--disable-dev-shm-usage",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--no-first-run", "--window-size=1200,1600",
                     # The driver speaks to the browser through pipes: at an address, it would
                     # look for it at "localhost", which a minimal system may not resolve.
                     "--remote-debugging-pipe"):
        options.add_argument(argument)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox does not start as root
    options.add_experimental_option("prefs", {"download.default_directory": str(downloads),
                                              "download.prompt_for_download": False})
    driver = webdriver.Remote(command_executor=driver_address, options=options)
    yield driver
    driver.quit()


def opened(browser, address):
    browser.get(address)
    WebDriverWait(browser, 30).until(
        lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
    return browser


def set_value(browser, element_id, value, event="change"):
    browser.execute_script(
        "const e = document.getElementById(arguments[0]); e.value = arguments[1];"
        "e.dispatchEvent(new Event('input')); e.dispatchEvent(new Event(arguments[2]));",
        element_id, str(value), event)


def shown(browser):
    return float(browser.find_element(By.ID, "headline").get_attribute("data-value"))


def screenshot(browser, tmp_path, name):
    path = tmp_path / f"{name}.png"
    browser.find_element(By.ID, "chart").screenshot(str(path))
    keep = os.environ.get("INSOL_SCREENSHOTS")
    if keep:
        shutil.copy(path, os.path.join(keep, f"explorer-{name}.png"))
    assert path.stat().st_size > 5000


def downloaded(downloads, name):
    """The text of the download `name`, once complete (the ceiling only keeps a fault from
    hanging the test)."""
    path = downloads / name
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        if path.exists() and not (downloads / f"{name}.crdownload").exists():
            text = path.read_text()
            path.unlink()
            return text
        time.sleep(0.05)
    raise AssertionError(f"no download {name}")


def insol_grid(*arguments):
    return subprocess.run([GRID, "--coefficients", COEFFICIENTS, *arguments], check=True,
                          capture_output=True, text=True).stdout


def same_table(page_csv, grid_csv):
    """The same columns and rows as insol-grid's CSV, the coordinates as text, the values to
    the tolerance."""
    ours = list(csv.reader(io.StringIO(page_csv)))
    theirs = list(csv.reader(io.StringIO(grid_csv)))
    assert ours[0] == theirs[0] and len(ours) == len(theirs)
    columns = ours[0]
    for a, b in zip(ours[1:], theirs[1:]):
        for name, x, y in zip(columns, a, b):
            if name in ("epoch_kyr", "latitude_deg", "month", "day"):
                assert x == y, (name, x, y)
            else:
                assert close(float(x), float(y)) or float(x) == float(y) == 0.0, (name, x, y)


def test_the_page_opens_on_the_classic_figure_with_todays_value(browser, server, tmp_path):
    opened(browser, server)
    headline = browser.find_element(By.ID, "headline").text
    assert "today 480.08 W/m²" in headline and headline.startswith("65°N")
    w, _ = insol.daily_insolation(65.0, 90.0, 0.0, coefficients=COEFFICIENTS)
    assert close(shown(browser), float(w))
    # The values under the pointer, in the middle of the chart: an epoch of the past, and the
    # library's values there.
    chart = browser.find_element(By.CSS_SELECTOR, "#chart svg")
    ActionChains(browser).move_to_element(chart).perform()
    under = re.fullmatch(r"(-\d+) kyr: ([\d.]+) W/m², day length ([\d.]+) h",
                         browser.find_element(By.ID, "pointer").text)
    assert under and -700 < int(under.group(1)) < -300, browser.find_element(By.ID, "pointer").text
    w, h = insol.daily_insolation(65.0, 90.0, float(under.group(1)), coefficients=COEFFICIENTS)
    assert close(float(under.group(2)), float(w)) and close(float(under.group(3)), float(h))
    screenshot(browser, tmp_path, "curve")


def test_every_view_shows_the_librarys_values_for_the_inputs_set(browser, server, tmp_path,
                                                                  downloads):
    opened(browser, server)
    for element_id, value in (("latitude", -45), ("longitude", 270), ("first", -50), ("last", 0)):
        set_value(browser, element_id, value)
    w, _ = insol.daily_insolation(-45.0, 270.0, 0.0, coefficients=COEFFICIENTS)
    assert close(shown(browser), float(w))
    browser.find_element(By.ID, "download-csv").click()
    same_table(downloaded(downloads, "insol-curve.csv"),
               insol_grid("--epochs", "-50:0", "--latitudes", "-45", "--longitudes", "270"))

    # By calendar date.
    browser.execute_script("const s = document.getElementById('position-kind'); s.value = 'date';"
                           "s.dispatchEvent(new Event('change'));")
    set_value(browser, "date", "12-21")
    browser.find_element(By.ID, "download-csv").click()
    same_table(downloaded(downloads, "insol-curve.csv"),
               insol_grid("--epochs", "-50:0", "--latitudes", "-45", "--dates", "12-21"))

    browser.find_element(By.ID, "view-elements").click()
    elements = insol.orbital_elements(0.0, coefficients=COEFFICIENTS)
    assert close(shown(browser), float(elements["eccentricity"]))
    browser.find_element(By.ID, "download-csv").click()
    same_table(downloaded(downloads, "insol-elements.csv"), insol_grid("--epochs", "-50:0",
                                                                      "--elements"))
    screenshot(browser, tmp_path, "elements")

    browser.find_element(By.ID, "view-year").click()
    annual = insol.annual_mean_insolation(-45.0, 0.0, coefficients=COEFFICIENTS)
    assert close(shown(browser), float(annual))
    browser.find_element(By.ID, "download-csv").click()
    same_table(downloaded(downloads, "insol-year.csv"),
               insol_grid("--epochs", "-50:0", "--latitudes", "-45", "--quantity", "annual"))
    screenshot(browser, tmp_path, "year")


@pytest.mark.timed
def test_the_map_follows_the_epoch_as_it_is_dragged(browser, server, tmp_path, downloads):
    opened(browser, server)
    browser.find_element(By.ID, "view-map").click()
    times = []
    for epoch in (-6, -11, -21, -115, 0, -6):
        set_value(browser, "epoch", epoch, event="input")
        times.append(float(browser.find_element(By.ID, "status").get_attribute(
            "data-milliseconds")))
        w, _ = insol.daily_insolation(64.0, 90.0, float(epoch), coefficients=COEFFICIENTS)
        assert close(shown(browser), float(w))
    figures = (f"the map recomputed and drawn after a change of epoch: {min(times):.1f} to "
               f"{max(times):.1f} ms, median {np.median(times):.1f} ms")
    print("\n" + figures)
    # A map that follows a dragged slider redraws within a fraction of a second; the ceiling is
    # far above what it takes (milliseconds) and leaves room for a loaded machine.
    assert np.median(times) < 500.0, figures
    browser.find_element(By.ID, "download-csv").click()
    same_table(downloaded(downloads, "insol-map.csv"),
               insol_grid("--epochs", "-6", "--latitudes", "-90:90:2", "--longitudes", "0:355:5"))
    screenshot(browser, tmp_path, "map")
    browser.find_element(By.ID, "download-svg").click()
    picture = downloaded(downloads, "insol-map.svg")
    assert picture.startswith("<svg") and "data:image/png;base64," in picture
    path = tmp_path / "map.svg"
    path.write_text(picture)
    subprocess.run(["rsvg-convert", "-o", str(tmp_path / "map-from-svg.png"), str(path)],
                   check=True)


def test_fixed_elements_show_what_each_element_does(browser, server, tmp_path):
    opened(browser, server)
    browser.find_element(By.ID, "fixed").click()
    for element_id, value in (("eccentricity", 0.05), ("obliquity", 24.5), ("perihelion", 270)):
        set_value(browser, element_id, value)
    w, _ = insol.daily_insolation(65.0, 90.0, 0.0, orbit=(0.05, 24.5, 270.0))
    assert close(shown(browser), float(w))
    browser.find_element(By.ID, "view-map").click()
    w, _ = insol.daily_insolation(64.0, 90.0, 0.0, orbit=(0.05, 24.5, 270.0))
    assert close(shown(browser), float(w))
    assert "for e = 0.05, obliquity 24.5°" in browser.find_element(By.ID, "chart").text
    screenshot(browser, tmp_path, "fixed-orbit")


def test_an_epoch_range_beyond_memory_is_refused_and_the_page_goes_on(browser, server):
    """An epoch range beyond memory is refused, and so is a count of values beyond malloc's size
    or beyond what it can meet, and the page goes on computing. A first epoch of -100000000
    showed the fault (malloc returning 0, the page's arrays written over the module from
    address 0, and every later call a trap until the page was reloaded)."""
    opened(browser, server)
    set_value(browser, "first", -100000000)
    assert browser.find_element(By.ID, "status").text == (
        "Epochs: epoch -1e+08 kyr lies outside the range of the series, -1000 to 1000 thousand "
        "years; allowOutsideRange evaluates the series there all the same")
    for values in (2 ** 31, 2 ** 28 - 1):  # beyond malloc's size; beyond what it can meet
        refused = browser.execute_script(
            f"try {{ compute('x', [new Float64Array(4)], () => 0, {values}); return ''; }}"
            " catch (error) { return error.message; }")
        assert refused == f"not enough memory for {values} values: ask for fewer epochs"
    set_value(browser, "first", -50)
    assert browser.find_element(By.ID, "status").text == ""
    w, _ = insol.daily_insolation(65.0, 90.0, 0.0, coefficients=COEFFICIENTS)
    assert close(shown(browser), float(w))
    # A fixed orbit holds at any epoch: its axis is bounded as every axis is.
    browser.find_element(By.ID, "fixed").click()
    set_value(browser, "first", -1e15)
    set_value(browser, "last", 1e15)
    assert browser.find_element(By.ID, "status").text == (
        "Epochs: expected at most 1000000 values from the first epoch to the last")


def test_every_request_has_the_pages_spelling_or_its_reason_for_none():
    for case in same_rule_cases():
        page = case.get("page", "")
        assert page.startswith("none: ") or "page says" in case, case["name"]


@pytest.mark.parametrize("case", [case for case in same_rule_cases()
                                  if not case["page"].startswith("none: ")],
                         ids=lambda case: case["name"])
def test_the_page_refuses_the_same_request_with_the_librarys_field_and_reason(browser, server,
                                                                              case):
    """The page's fields set as the case's page line gives them, on the page opened afresh: its
    status line is the library's reason, the field named as the page labels it. The numbers are
    written as the native build writes them (the module's fallback formatter wrote "1e+02")."""
    opened(browser, server)
    settings = dict(setting.split("=", 1) for setting in case["page"].split())
    view = settings.pop("view", None)
    if view:
        browser.find_element(By.ID, f"view-{view}").click()
    for element_id, value in settings.items():
        set_value(browser, element_id, value)
    assert browser.find_element(By.ID, "status").text == case["page says"]


def test_the_page_works_from_a_local_folder_with_the_keyboard_and_on_a_phone(browser, tmp_path):
    folder = tmp_path / "explorer"
    shutil.copytree(WEB, folder, ignore=shutil.ignore_patterns("CMakeFiles", "*.cmake",
                                                              "Makefile"))
    opened(browser, (folder / "index.html").as_uri())
    assert "today 480.08" in browser.find_element(By.ID, "headline").text
    # The tabs take the keyboard's focus and Enter.
    tab = browser.find_element(By.ID, "view-elements")
    browser.execute_script("arguments[0].focus()", tab)
    tab.send_keys(Keys.ENTER)
    assert tab.get_attribute("aria-selected") == "true"
    browser.find_element(By.ID, "view-curve").send_keys(Keys.ENTER)
    browser.set_window_size(390, 844)
    try:
        overflow = browser.execute_script(
            "return document.documentElement.scrollWidth - window.innerWidth")
        assert overflow <= 0
        browser.save_screenshot(str(tmp_path / "phone.png"))
    finally:
        browser.set_window_size(1200, 1600)
    print(f"\nlargest relative difference from the library: "
          f"{measured['largest relative difference']:.2g}")
