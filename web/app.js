// The insolation explorer: the page's controls, the calls into the library's WebAssembly module
// (web/explorer.cpp), and the charts, drawn as SVG in the colours of the project's pictures.
"use strict";

const COLOURS = ["#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00", "#56B4E9", "#000000",
                 "#882255", "#999933", "#332288", "#44AA99", "#AA4499"];
const AXIS = "#333333";
const GRID = "#dddddd";
// The viridis scale at eleven even steps, as the maps of insol-grid --plot.
const VIRIDIS = [[68, 1, 84], [72, 36, 117], [65, 68, 135], [53, 95, 141], [42, 120, 142],
                 [33, 145, 140], [34, 168, 132], [68, 190, 112], [122, 209, 81], [189, 223, 38],
                 [253, 231, 37]];
const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const SVG_NS = "http://www.w3.org/2000/svg";

let insol = null;  // the module
const page = { view: "curve", csv: "", name: "insol" };

// ---- The module's functions over arrays of doubles.

// Room for `values` doubles in the module's memory. The module's memory grows to 2 GB at most,
// and its malloc takes a 32-bit size (a larger one would wrap to a small one): anything beyond is
// refused before the call, a request that malloc cannot meet (0) after it, never written through.
const MOST_BYTES = 2 ** 31;

function allocate(values) {
  const bytes = 8 * Math.max(1, values);
  const pointer = bytes < MOST_BYTES ? insol._malloc(bytes) : 0;
  if (pointer === 0) throw new Error(`not enough memory for ${values} values: ask for fewer epochs`);
  return pointer;
}

function compute(name, inputs, scalars, outputLength) {
  const pointers = [];
  try {
    for (const values of inputs) {
      pointers.push(allocate(values.length));
      insol.HEAPF64.set(values, pointers[pointers.length - 1] / 8);
    }
    const out = allocate(outputLength);
    pointers.push(out);
    const status = scalars(pointers, out);
    if (status !== 0) throw new Error(insol.UTF8ToString(insol._insol_last_error()));
    return insol.HEAPF64.slice(out / 8, out / 8 + outputLength);
  } finally {
    pointers.forEach((pointer) => insol._free(pointer));
  }
}

// A text in the module's memory, for the length of `work(pointer)`.
function withText(text, work) {
  const bytes = insol.lengthBytesUTF8(text) + 1;
  const pointer = allocate(Math.ceil(bytes / 8));
  try {
    insol.stringToUTF8(text, pointer, bytes);
    return work(pointer);
  } finally {
    insol._free(pointer);
  }
}

const library = {
  // Checks a view's request (the quantity by its library name, its latitudes, true longitudes or
  // dates, the epochs from first to last and the solar constant) as every front end's requests
  // are checked; returns its CSV columns, as insol-grid names them.
  check(quantity, { latitudes = [], longitudes = [], dates = [] }, first, last, solar) {
    withText(quantity, (name) => compute("check", [latitudes, longitudes, dates.flat()],
      ([a, b, c], out) => insol._insol_check_view(name, latitudes.length, a, longitudes.length, b,
                                                  dates.length, c, first, last, solar), 0));
    return insol.UTF8ToString(insol._insol_csv_columns());
  },
  // [month, day] of a date written MM-DD, read by the library's reader.
  readDate(text) {
    return withText(text, (pointer) =>
      Array.from(compute("date", [], (_, out) => insol._insol_read_date(pointer, out), 2)));
  },
  elements(kyr) {
    return compute("elements", [kyr], ([k], out) => insol._insol_elements(kyr.length, k, out),
                   4 * kyr.length);
  },
  daily(latitude, longitude, kyr, solar) {
    const n = kyr.length;
    return compute("daily", [latitude, longitude, kyr],
                   ([a, b, c], out) => insol._insol_daily(n, a, b, c, solar, out), 2 * n);
  },
  dateLongitude(month, day, kyr) {
    return compute("date", [month, day, kyr],
                   ([a, b, c], out) => insol._insol_date_longitude(kyr.length, a, b, c, out),
                   kyr.length);
  },
  map(kyr, latitudes, longitudes, solar) {
    return compute("map", [latitudes, longitudes],
                   ([a, b], out) => insol._insol_map(kyr, latitudes.length, a, longitudes.length,
                                                     b, solar, out),
                   latitudes.length * longitudes.length);
  },
  year(latitude, kyr, solar) {
    return compute("year", [kyr],
                   ([k], out) => insol._insol_year(latitude, kyr.length, k, solar, out),
                   14 * kyr.length);
  },
};

// ---- Inputs.

const $ = (id) => document.getElementById(id);

// The number that a field holds. Its text is the page's to read (Number("") would be 0): an
// empty field or one that is no finite number is refused here; every other rule is the library's.
function number(id) {
  const text = $(id).value.trim();
  const value = Number(text);
  if (text === "" || !Number.isFinite(value)) {
    throw new Error(`${$(id).labels[0].textContent.trim()}: expected a number, got '${$(id).value}'`);
  }
  return value;
}

// The epochs from the first field to the last, in whole thousands of years; the library checks
// them within the series' range (library.check) before the page builds their axis.
function epochRange() {
  const first = Math.round(number("first"));
  const last = Math.round(number("last"));
  if (!(first < last)) throw new Error("the first epoch must come before the last");
  return [first, last];
}

const epochAxis = (first, last) => Float64Array.from({ length: last - first + 1 }, (_, i) => first + i);

function date() {
  return library.readDate($("date").value.trim());
}

function useOrbit() {
  const status = $("fixed").checked
    ? insol._insol_use_fixed(number("eccentricity"), number("obliquity"), number("perihelion"))
    : insol._insol_use_series();
  if (status !== 0) throw new Error(insol.UTF8ToString(insol._insol_last_error()));
}

// ---- Charts.

function element(name, attributes, parent) {
  const node = document.createElementNS(SVG_NS, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (parent) parent.appendChild(node);
  return node;
}

function text(parent, x, y, content, attributes = {}) {
  const node = element("text", { x, y, "font-size": 12, fill: AXIS, ...attributes }, parent);
  node.textContent = content;
  return node;
}

// Round ticks over [low, high].
function ticks(low, high, count = 6) {
  const span = high - low || 1;
  const raw = span / count;
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 2.5, 5, 10].map((m) => m * power).find((s) => span / s <= count) || raw;
  const list = [];
  for (let t = Math.ceil(low / step) * step; t <= high + 1e-9 * span; t += step)
    list.push(Math.abs(t) < 1e-12 * span ? 0 : t);
  return list;
}

function label(value) {
  return Number(value.toPrecision(6)).toString();
}

// A panel of curves: x, and series of { y, colour, name }, in a frame at (left, top) of the
// given size; returns the mapping from data to the picture, for the pointer.
function panel(svg, frame, x, series, xLabel, yLabel) {
  const { left, top, width, height } = frame;
  const ys = series.flatMap((s) => Array.from(s.y).filter(Number.isFinite));
  let low = Math.min(...ys);
  let high = Math.max(...ys);
  if (low === high) { low -= 1; high += 1; }
  const pad = 0.05 * (high - low);
  low -= pad; high += pad;
  const x0 = x[0];
  const x1 = x[x.length - 1];
  const px = (v) => left + ((v - x0) / (x1 - x0 || 1)) * width;
  const py = (v) => top + height - ((v - low) / (high - low)) * height;
  for (const t of ticks(low, high)) {
    element("line", { x1: left, x2: left + width, y1: py(t), y2: py(t), stroke: GRID }, svg);
    text(svg, left - 6, py(t) + 4, label(t), { "text-anchor": "end" });
  }
  for (const t of ticks(x0, x1)) {
    element("line", { x1: px(t), x2: px(t), y1: top, y2: top + height, stroke: GRID }, svg);
    text(svg, px(t), top + height + 16, label(t), { "text-anchor": "middle" });
  }
  element("rect", { x: left, y: top, width, height, fill: "none", stroke: AXIS }, svg);
  text(svg, left + width / 2, top + height + 32, xLabel, { "text-anchor": "middle" });
  text(svg, left - 52, top + height / 2, yLabel,
       { "text-anchor": "middle", transform: `rotate(-90 ${left - 52} ${top + height / 2})` });
  series.forEach((s, index) => {
    let path = "";
    for (let i = 0; i < x.length; ++i) {
      if (!Number.isFinite(s.y[i])) continue;
      path += `${path ? "L" : "M"}${px(x[i]).toFixed(2)},${py(s.y[i]).toFixed(2)}`;
    }
    element("path", { d: path, fill: "none", stroke: s.colour, "stroke-width": 1.2 }, svg);
    if (series.length > 1) {  // the legend, in rows below the axis' label
      const lx = left + (index % 12) * 64;
      const ly = top + height + 52 + Math.floor(index / 12) * 14;
      element("line", { x1: lx, x2: lx + 14, y1: ly - 4, y2: ly - 4, stroke: s.colour,
                        "stroke-width": 2 }, svg);
      text(svg, lx + 18, ly, s.name, { "font-size": 11 });
    }
  });
  return { left, top, width, height, x0, x1 };
}

function newSvg(width, height, title) {
  const svg = element("svg", { xmlns: SVG_NS, viewBox: `0 0 ${width} ${height}`, width, height,
                               "font-family": "DejaVu Sans, Helvetica, Arial, sans-serif" });
  element("rect", { x: 0, y: 0, width, height, fill: "white" }, svg);
  text(svg, width / 2, 20, title, { "text-anchor": "middle", "font-size": 14, "font-weight": "bold" });
  $("chart").replaceChildren(svg);
  return svg;
}

// The pointer's values over a chart of curves along x: the nearest x and each series there.
function followPointer(svg, frames, x, describe) {
  const marker = element("line", { y1: 0, y2: 0, stroke: AXIS, "stroke-dasharray": "3,3",
                                   visibility: "hidden" }, svg);
  svg.addEventListener("pointermove", (event) => {
    const box = svg.getBoundingClientRect();
    const scale = svg.viewBox.baseVal.width / box.width;
    const sx = (event.clientX - box.left) * scale;
    const frame = frames[0];
    const fraction = (sx - frame.left) / frame.width;
    if (fraction < 0 || fraction > 1) return;
    const i = Math.round(fraction * (x.length - 1));
    const position = frame.left + (i / (x.length - 1)) * frame.width;
    marker.setAttribute("x1", position); marker.setAttribute("x2", position);
    marker.setAttribute("y1", frames[0].top);
    marker.setAttribute("y2", frames[frames.length - 1].top + frames[frames.length - 1].height);
    marker.setAttribute("visibility", "visible");
    $("pointer").textContent = describe(i);
  });
}

function colourOf(t) {
  const clamped = Number.isFinite(t) ? Math.min(1, Math.max(0, t)) : 0;
  const position = clamped * (VIRIDIS.length - 1);
  const lower = Math.floor(position);
  const upper = Math.min(lower + 1, VIRIDIS.length - 1);
  const f = position - lower;
  return VIRIDIS[lower].map((c, k) => Math.round(c + (VIRIDIS[upper][k] - c) * f));
}

function divergingOf(t) {  // -1 blue, 0 white, 1 red
  const a = Math.min(1, Math.abs(t));
  const end = t < 0 ? [0, 114, 178] : [213, 94, 0];
  return end.map((c) => Math.round(255 + (c - 255) * a));
}

// A map of values[row][column] as an image in the frame, with latitude and longitude axes and a
// colour scale; `scale` turns a value into [r, g, b].
function mapPanel(svg, frame, latitudes, longitudes, values, scale, low, high, unit) {
  const { left, top, width, height } = frame;
  const canvas = document.createElement("canvas");
  canvas.width = longitudes.length; canvas.height = latitudes.length;
  const context = canvas.getContext("2d");
  const image = context.createImageData(canvas.width, canvas.height);
  for (let row = 0; row < latitudes.length; ++row) {
    for (let column = 0; column < longitudes.length; ++column) {
      const v = values[row * longitudes.length + column];
      const [r, g, b] = scale((v - low) / (high - low || 1));
      const at = 4 * ((latitudes.length - 1 - row) * longitudes.length + column);
      image.data[at] = r; image.data[at + 1] = g; image.data[at + 2] = b; image.data[at + 3] = 255;
    }
  }
  context.putImageData(image, 0, 0);
  element("image", { x: left, y: top, width, height, preserveAspectRatio: "none",
                     href: canvas.toDataURL("image/png"), style: "image-rendering: pixelated" }, svg);
  element("rect", { x: left, y: top, width, height, fill: "none", stroke: AXIS }, svg);
  for (const t of [-90, -60, -30, 0, 30, 60, 90]) {
    const y = top + height - ((t + 90) / 180) * height;
    text(svg, left - 6, y + 4, `${t}`, { "text-anchor": "end" });
  }
  for (const t of [0, 90, 180, 270, 360]) {
    text(svg, left + (t / 360) * width, top + height + 16, `${t}`, { "text-anchor": "middle" });
  }
  text(svg, left + width / 2, top + height + 32, "true longitude of the Sun (°)", { "text-anchor": "middle" });
  text(svg, left - 40, top + height / 2, "latitude (°)",
       { "text-anchor": "middle", transform: `rotate(-90 ${left - 40} ${top + height / 2})` });
  for (let k = 0; k <= 10; ++k) {  // the colour scale
    const [r, g, b] = scale(k / 10);
    element("rect", { x: left + width + 12, y: top + height - ((k + 1) / 11) * height,
                      width: 14, height: height / 11 + 0.5, fill: `rgb(${r},${g},${b})` }, svg);
  }
  element("rect", { x: left + width + 12, y: top, width: 14, height, fill: "none",
                    stroke: AXIS }, svg);
  text(svg, left + width + 30, top + height, `${label(low)}`, {});
  text(svg, left + width + 30, top + 10, `${label(high)}`, {});
  text(svg, left + width + 12, top - 6, unit, {});
}

// ---- Views.

function position() {
  return $("position-kind").value === "date" ? { date: date() } : { longitude: number("longitude") };
}

function curveView() {
  const [first, last] = epochRange();
  const latitude = number("latitude");
  const solar = number("solar");
  const where = position();
  const columns = library.check("daily", where.date
    ? { latitudes: [latitude], dates: [where.date] }
    : { latitudes: [latitude], longitudes: [where.longitude] }, first, last, solar);
  const kyr = epochAxis(first, last);
  const n = kyr.length;
  const longitudes = where.date
    ? library.dateLongitude(new Float64Array(n).fill(where.date[0]),
                            new Float64Array(n).fill(where.date[1]), kyr)
    : new Float64Array(n).fill(where.longitude);
  const values = library.daily(new Float64Array(n).fill(latitude), longitudes, kyr, solar);
  const insolation = values.subarray(0, n);
  const days = values.subarray(n);
  const at = kyr.indexOf(0) >= 0 ? kyr.indexOf(0) : n - 1;
  const when = kyr[at] === 0 ? "today" : `at ${kyr[at]} kyr`;
  const place = where.date ? `on ${$("date").value}` : `at true longitude ${where.longitude}°`;
  $("headline").textContent = `${latitude}°N ${place}: ${when} ${insolation[at].toFixed(2)} W/m², ` +
    `day length ${days[at].toFixed(2)} h`;
  $("headline").dataset.value = String(insolation[at]);
  const svg = newSvg(900, 400, `Daily mean insolation, ${latitude}°N, ${place}`);
  const frame = panel(svg, { left: 80, top: 36, width: 790, height: 300 }, kyr,
                      [{ y: insolation, colour: COLOURS[0], name: "insolation" }],
                      "epoch (thousands of years, negative in the past)", "W/m²");
  followPointer(svg, [frame], kyr, (i) =>
    `${kyr[i]} kyr: ${insolation[i]} W/m², day length ${days[i]} h`);
  const lines = [columns];
  for (let i = 0; i < n; ++i) {
    lines.push(where.date
      ? `${kyr[i]},${latitude},${where.date[0]},${where.date[1]},${longitudes[i]},${insolation[i]},${days[i]}`
      : `${kyr[i]},${latitude},${longitudes[i]},${insolation[i]},${days[i]}`);
  }
  return lines;
}

function elementsView() {
  const [first, last] = epochRange();
  const columns = library.check("elements", {}, first, last, number("solar"));
  const kyr = epochAxis(first, last);
  const values = library.elements(kyr);
  const pick = (k) => Float64Array.from(kyr, (_, i) => values[4 * i + k]);
  const eccentricity = pick(0);
  const perihelion = pick(1);
  const precession = pick(2);
  const obliquity = pick(3);
  const at = kyr.indexOf(0) >= 0 ? kyr.indexOf(0) : kyr.length - 1;
  $("headline").textContent = `At ${kyr[at]} kyr: eccentricity ${eccentricity[at].toFixed(6)}, ` +
    `obliquity ${obliquity[at].toFixed(3)}°, longitude of perihelion ${perihelion[at].toFixed(1)}°`;
  $("headline").dataset.value = String(eccentricity[at]);
  const svg = newSvg(900, 640, "Orbital elements");
  const frames = [
    panel(svg, { left: 80, top: 36, width: 790, height: 150 }, kyr,
          [{ y: eccentricity, colour: COLOURS[0] }], "", "eccentricity"),
    panel(svg, { left: 80, top: 236, width: 790, height: 150 }, kyr,
          [{ y: obliquity, colour: COLOURS[1] }], "", "obliquity (°)"),
    panel(svg, { left: 80, top: 436, width: 790, height: 150 }, kyr,
          [{ y: precession, colour: COLOURS[2] }],
          "epoch (thousands of years, negative in the past)", "e sin ϖ"),
  ];
  followPointer(svg, frames, kyr, (i) =>
    `${kyr[i]} kyr: eccentricity ${eccentricity[i]}, obliquity ${obliquity[i]}°, ` +
    `precession parameter ${precession[i]}`);
  const lines = [columns];
  kyr.forEach((k, i) => lines.push(`${k},${eccentricity[i]},${perihelion[i]},${precession[i]},${obliquity[i]}`));
  return lines;
}

const MAP_LATITUDES = Float64Array.from({ length: 91 }, (_, i) => -90 + 2 * i);
const MAP_LONGITUDES = Float64Array.from({ length: 72 }, (_, i) => 5 * i);

function mapView() {
  const start = performance.now();
  const kyr = number("epoch");
  const solar = number("solar");
  const columns = library.check("daily", { latitudes: MAP_LATITUDES, longitudes: MAP_LONGITUDES },
                                kyr, kyr, solar);
  const values = library.map(kyr, MAP_LATITUDES, MAP_LONGITUDES, solar);
  // The difference from the present orbit of the series (for fixed elements too: what the
  // chosen eccentricity, obliquity and perihelion change against today's).
  let present = values;
  if ($("fixed").checked) {
    insol._insol_use_series();
    try { present = library.map(0, MAP_LATITUDES, MAP_LONGITUDES, solar); } finally { useOrbit(); }
  } else {
    present = library.map(0, MAP_LATITUDES, MAP_LONGITUDES, solar);
  }
  const difference = values.map((v, i) => v - present[i]);
  const largest = Math.max(...difference.map(Math.abs)) || 1;
  const which = $("fixed").checked
    ? `for e = ${number("eccentricity")}, obliquity ${number("obliquity")}°, perihelion ${number("perihelion")}°`
    : `at ${kyr} kyr`;
  const svg = newSvg(900, 680, `Daily mean insolation ${which}, and its difference from the present`);
  const top = Math.max(...values);
  mapPanel(svg, { left: 70, top: 50, width: 700, height: 240 }, MAP_LATITUDES, MAP_LONGITUDES,
           values, colourOf, 0, top, "W/m²");
  mapPanel(svg, { left: 70, top: 380, width: 700, height: 240 }, MAP_LATITUDES, MAP_LONGITUDES,
           difference, (t) => divergingOf(2 * t - 1), -largest, largest, "W/m², change");
  const at = (latitude, longitude) => values[((latitude + 90) / 2) * 72 + longitude / 5];
  $("headline").textContent = `${kyr} kyr: 65°N at the June solstice ${at(64, 90).toFixed(2)} W/m² ` +
    `(64°N on this 2° map); largest change from the present ${largest.toFixed(2)} W/m²`;
  $("headline").dataset.value = String(at(64, 90));
  svg.addEventListener("pointermove", (event) => {
    const box = svg.getBoundingClientRect();
    const scale = svg.viewBox.baseVal.width / box.width;
    const sx = (event.clientX - box.left) * scale;
    const sy = (event.clientY - box.top) * scale;
    for (const [frameTop, name, data] of [[50, "insolation", values], [380, "difference", difference]]) {
      if (sx < 70 || sx > 770 || sy < frameTop || sy > frameTop + 240) continue;
      const column = Math.min(71, Math.floor(((sx - 70) / 700) * 72));
      const row = Math.min(90, Math.floor(((frameTop + 240 - sy) / 240) * 91));
      $("pointer").textContent = `${MAP_LATITUDES[row]}°N, true longitude ${MAP_LONGITUDES[column]}°: ` +
        `${name} ${data[row * 72 + column]} W/m²`;
    }
  });
  const elapsed = performance.now() - start;
  $("status").textContent = `map computed and drawn in ${elapsed.toFixed(1)} ms`;
  $("status").dataset.milliseconds = String(elapsed);
  // The CSV of the map: insol-grid's rows for one epoch, latitude after latitude.
  const n = MAP_LATITUDES.length * MAP_LONGITUDES.length;
  const latitudes = Float64Array.from({ length: n }, (_, i) => MAP_LATITUDES[Math.floor(i / 72)]);
  const longitudes = Float64Array.from({ length: n }, (_, i) => MAP_LONGITUDES[i % 72]);
  return () => {
    const daily = library.daily(latitudes, longitudes, new Float64Array(n).fill(kyr), solar);
    const lines = [columns];
    for (let i = 0; i < n; ++i)
      lines.push(`${kyr},${latitudes[i]},${longitudes[i]},${daily[i]},${daily[n + i]}`);
    return lines;
  };
}

function yearView() {
  const [first, last] = epochRange();
  const latitude = number("latitude");
  const solar = number("solar");
  const columns = library.check("annual", { latitudes: [latitude] }, first, last, solar);
  const all = epochAxis(first, last);
  const step = Math.max(1, Math.ceil(all.length / 501));  // the caloric half-years cost most
  const kyr = all.filter((_, i) => i % step === 0 || i === all.length - 1);
  const values = library.year(latitude, kyr, solar);
  const pick = (k) => Float64Array.from(kyr, (_, i) => values[14 * i + k]);
  const annual = pick(0);
  const caloric = pick(1);
  const months = MONTHS.map((name, m) => ({ y: pick(2 + m), colour: COLOURS[m], name }));
  const at = kyr.indexOf(0) >= 0 ? kyr.indexOf(0) : kyr.length - 1;
  $("headline").textContent = `${latitude}°N at ${kyr[at]} kyr: annual mean ${annual[at].toFixed(2)} W/m², ` +
    `caloric summer ${caloric[at].toFixed(3)} GJ/m², June ${months[5].y[at].toFixed(2)} W/m²`;
  $("headline").dataset.value = String(annual[at]);
  const svg = newSvg(900, 730, `Over the year at ${latitude}°N`);
  const frames = [
    panel(svg, { left: 80, top: 36, width: 790, height: 150 }, kyr,
          [{ y: annual, colour: COLOURS[0] }], "", "annual mean (W/m²)"),
    panel(svg, { left: 80, top: 236, width: 790, height: 150 }, kyr,
          [{ y: caloric, colour: COLOURS[1] }], "", "caloric summer (GJ/m²)"),
    panel(svg, { left: 80, top: 436, width: 790, height: 200 }, kyr, months,
          "epoch (thousands of years, negative in the past)", "monthly means (W/m²)"),
  ];
  followPointer(svg, frames, kyr, (i) =>
    `${kyr[i]} kyr: annual mean ${annual[i]} W/m², caloric summer ${caloric[i]} GJ/m², ` +
    `June ${months[5].y[i]} W/m², December ${months[11].y[i]} W/m²`);
  const lines = [columns];
  kyr.forEach((k, i) => lines.push(`${k},${latitude},${annual[i]}`));
  return lines;
}

const VIEWS = { curve: curveView, elements: elementsView, map: mapView, year: yearView };

function redraw() {
  $("status").textContent = "";
  $("pointer").textContent = "Move the pointer over the chart for its values.";
  try {
    useOrbit();
    const result = VIEWS[page.view]();
    page.csv = result;
    page.name = `insol-${page.view}`;
  } catch (error) {
    $("status").textContent = error.message;
  }
}

function download(name, type, content) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([content], { type }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
}

function wire() {
  for (const button of document.querySelectorAll("#views button")) {
    button.addEventListener("click", () => {
      page.view = button.dataset.view;
      for (const other of document.querySelectorAll("#views button"))
        other.setAttribute("aria-selected", String(other === button));
      redraw();
    });
  }
  for (const id of ["eccentricity", "obliquity", "perihelion", "epoch"]) {
    $(id).addEventListener("input", () => { $(`${id}-value`).textContent = $(id).value; });
  }
  $("position-kind").addEventListener("change", () => {
    const byDate = $("position-kind").value === "date";
    $("date-field").hidden = !byDate;
    $("longitude-field").hidden = byDate;
  });
  for (const input of document.querySelectorAll("#controls input, #controls select"))
    input.addEventListener("change", redraw);
  $("epoch").addEventListener("input", () => { if (page.view === "map") redraw(); });
  $("download-csv").addEventListener("click", () => {
    const lines = typeof page.csv === "function" ? page.csv() : page.csv;
    download(`${page.name}.csv`, "text/csv", `${lines.join("\n")}\n`);
  });
  $("download-svg").addEventListener("click", () => {
    const svg = $("chart").querySelector("svg");
    download(`${page.name}.svg`, "image/svg+xml", new XMLSerializer().serializeToString(svg));
  });
}

createInsol().then((module) => {
  insol = module;
  wire();
  redraw();
  document.body.dataset.ready = "true";
});
