// The browser test: the web build in headless Chromium, driven through the DevTools protocol as a phone would
// drive it. Run by web/test, which builds both games and installs this script's one package from its lockfile.
//   CHROMIUM=/path/to/chromium (else chromium on PATH), GAME_NATIVE=/path/to/game (else the sanitizer build's).
// Pictures land in build/web-test/.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, afterEach, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { serve } from './serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(root, 'build', 'web-node', 'package.json'));
const puppeteer = require('puppeteer-core');
const out = path.join(root, 'build', 'web-test');
fs.mkdirSync(out, { recursive: true });

// Frames the same input makes in the browser (SwiftShader) and natively (llvmpipe) differ only where the two
// rasterisers round edges and the two maths libraries round the last bits of a position: a pixel counts as
// different when a channel is off by more than 48 of 255, and at most 2% of the pixels may be. The character one
// step away from where it should be, or not moved at all, is well over that (checked below).
const PIXEL_THRESHOLD = 48;
const MAX_DIFFERENT_SHARE = 0.02;

// The canvas is the game's 540 x 960 portrait screen at pixel ratio 1, the size of the native headless frame.
const PHONE = { width: 540, height: 960, deviceScaleFactor: 1, hasTouch: true, isMobile: true };

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  throw new Error('no chromium on PATH: install it (scripts/web_deps.sh does) or set CHROMIUM');
}

function nativeGame() {
  const game = process.env.GAME_NATIVE || path.join(root, 'build', 'asan', 'src', 'app', 'game');
  if (!fs.existsSync(game)) throw new Error(`${game} is missing: build the native game first (web/test does)`);
  return game;
}

/** Decodes an 8-bit, non-interlaced RGB or RGBA PNG (what Chromium and the game write) to RGBA. */
export function decodePng(bytes) {
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let width = 0, height = 0, depth = 0, kind = 0, interlace = 0;
  const chunks = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      [depth, kind, , , interlace] = data.subarray(8, 13);
    } else if (type === 'IDAT') {
      chunks.push(data);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  if (depth !== 8 || interlace !== 0 || (kind !== 2 && kind !== 6)) throw new Error('unsupported PNG layout');
  const channels = kind === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? line[x - channels] : 0;
      const b = previous[x];
      const c = x >= channels ? previous[x - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = (line[x] + add) & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) rgba[(y * width + x) * 4 + k] = line[x * channels + k];
      rgba[(y * width + x) * 4 + 3] = channels === 4 ? line[x * 4 + 3] : 255;
    }
    previous = line;
  }
  return { width, height, rgba };
}

/** The share of pixels whose colour differs by more than PIXEL_THRESHOLD in some channel. */
function differentShare(a, b) {
  assert.equal(a.width, b.width, 'frame widths differ');
  assert.equal(a.height, b.height, 'frame heights differ');
  let different = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    const d = Math.max(Math.abs(a.rgba[i] - b.rgba[i]), Math.abs(a.rgba[i + 1] - b.rgba[i + 1]),
      Math.abs(a.rgba[i + 2] - b.rgba[i + 2]));
    if (d > PIXEL_THRESHOLD) ++different;
  }
  return different / (a.width * a.height);
}

// A browser replayed natively may trace its happenings a little differently on the way (the two platforms' sine and
// cosine differ in their last bits, and creatures steer by them) while ending exactly alike: the replay says so and
// exits 5. Only that divergence is accepted, and only where the caller allows it.
const ENDED_ALIKE = /the replay ended alike but traced other happenings on the way/;

function runNative(args, { allowTraceDivergence = false } = {}) {
  const result = spawnSync(nativeGame(), ['--assets', path.join(root, 'assets'), ...args], {
    encoding: 'utf8',
    env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy', ASAN_OPTIONS: 'detect_leaks=0' },
    timeout: 120000,
  });
  const endedAlike = allowTraceDivergence && result.status === 5 && ENDED_ALIKE.test(result.stderr);
  assert.ok(result.status === 0 || endedAlike, `native game ${args.join(' ')} failed:\n${result.stderr}`);
  return result.stdout;
}

function median(values) {
  const sorted = [...values].sort((x, y) => x - y);
  return sorted[Math.floor(sorted.length / 2)];
}
function percentile(values, p) {
  const sorted = [...values].sort((x, y) => x - y);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
}

describe('the game in a browser', { timeout: 600000 }, () => {
  let browser, server, url;
  const problems = [];
  // Closed after each test, passed or not: a tab left running would slow the next test and could save over it.
  const pages = [];
  const measured = {};

  before(async () => {
    ({ server, url } = await serve({ root: path.join(root, 'build', 'web', 'site'), port: 0 }));
    const args = ['--headless=new', '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      '--disable-quic',
      // As on a phone: no sound until the page is touched (headless otherwise lets any page play).
      '--autoplay-policy=document-user-activation-required'];
    // The sandbox cannot start as root; anyone else keeps it.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({
      executablePath: findChromium(),
      headless: true,
      userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'oxygen-run-chromium-')),
      args,
    });
  });

  afterEach(async () => {
    for (const page of pages.splice(0)) await page.close().catch(() => {});
  });

  after(async () => {
    await browser?.close();
    server?.close();
  });

  /** A fresh tab at the phone's size whose console errors and page errors are collected. */
  async function openPage(query) {
    const page = await browser.newPage();
    pages.push(page);
    await page.setViewport(PHONE);
    page.lines = [];
    page.on('console', (m) => {
      page.lines.push(m.text());
      if (m.type() === 'error') problems.push(`console error on ${query}: ${m.text()}`);
    });
    page.on('pageerror', (e) => problems.push(`page error on ${query}: ${e.message}`));
    // Count the page's vibration calls, whatever the headless browser makes of them.
    await page.evaluateOnNewDocument(() => {
      window.vibrations = [];
      const original = navigator.vibrate?.bind(navigator);
      navigator.vibrate = (pattern) => {
        window.vibrations.push(pattern);
        return original ? original(pattern) : false;
      };
    });
    page.cdp = await page.createCDPSession();
    await page.goto(url + '?args=' + encodeURIComponent(query));
    return page;
  }
  // Puppeteer's own evaluate counts as a user's gesture, which would start sound and vibration by itself: the
  // page is read through the protocol without one, so that only the test's touches are gestures.
  async function read(page, expression) {
    const { result, exceptionDetails } = await page.cdp.send('Runtime.evaluate', {
      expression, returnByValue: true, awaitPromise: true, userGesture: false,
    });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value;
  }
  async function until(page, expression, what, seconds = 60) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      if (await read(page, expression)) return;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 20));
    }
  }
  const firstFrame = (page) => until(page, 'window.gameFirstFrameMs !== undefined', 'the first frame', 120);
  const probe = async (page) => JSON.parse(await read(page, "Module.ccall('GameProbe', 'string')"));
  const untilGameTime = (page, seconds) =>
    until(page, `JSON.parse(Module.ccall('GameProbe', 'string')).time >= ${seconds}`, `game time ${seconds}`);
  async function nextFrame(page) {
    const { frame } = await probe(page);
    await until(page, `JSON.parse(Module.ccall('GameProbe', 'string')).frame > ${frame}`, 'the next frame');
  }
  const touch = (page, type, x, y) => page.cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }],
  });
  async function tap(page, x, y) {
    await touch(page, 'touchStart', x, y);
    await nextFrame(page);
    await touch(page, 'touchEnd');
    await nextFrame(page);
  }
  async function canvasShot(page, name) {
    const box = await (await page.$('canvas')).boundingBox();
    const file = path.join(out, name);
    await page.screenshot({ path: file, clip: box });
    return file;
  }
  /** The drag the tests make: down on the joystick zone, up the screen and a little right, held, let go. */
  async function drag(page, { start }) {
    await untilGameTime(page, start);
    await touch(page, 'touchStart', 270, 672);
    for (let i = 1; i <= 8; ++i) {
      await nextFrame(page);
      await touch(page, 'touchMove', 270 + 4 * i, 672 - 12 * i);
    }
  }

  let recorded = null;

  it('serves the build\'s files on 127.0.0.1 and nothing beside them', async () => {
    assert.equal(server.address().address, '127.0.0.1');
    // Raw paths, as a hostile client sends them: a URL object would resolve the dots away first.
    const status = (rawPath) => new Promise((resolve, reject) => {
      http.get({ host: '127.0.0.1', port: server.address().port, path: rawPath }, (response) => {
        response.resume();
        resolve(response.statusCode);
      }).on('error', reject);
    });
    for (const ok of ['/', '/index.html', '/game.js', '/game.wasm', '/game.data']) {
      assert.equal(await status(ok), 200, ok);
    }
    // web/index.html is three folders up from the served one: a page the server must not reach by climbing.
    for (const refused of ['/../../../web/index.html', '/..%2f..%2f..%2fweb%2findex.html',
      '/%2e%2e%2f%2e%2e%2f%2e%2e%2fweb%2findex.html', '/..%5c..%5c..%5cweb%5cindex.html', '/.hidden.js',
      '/index.html%00.js', '/CMakeCache.txt', '/game.wasm/']) {
      assert.equal(await status(refused), 404, refused);
    }
  });

  it('loads the page and a touch-drag steers the character in Crater Fields', async () => {
    // Stepped as a headless run is, 1/60 s a frame, so that the native game can replay the same frames.
    // A later play of Crater Fields (its introduction seen): the joystick zone opens a second after the load.
    const page = await openPage('--headless --scene 2 --set cameraTarget2=int:1 --save /tmp/compare.db ' +
      '--record /tmp/touch.rec --screenshot /tmp/shot.png --at 3');
    await firstFrame(page);
    await untilGameTime(page, 0.3);
    const before = await probe(page);
    assert.equal(before.scene, 2);
    assert.ok(Array.isArray(before.player), 'Crater Fields has a player');
    await drag(page, { start: 1.2 });
    await untilGameTime(page, 2.5);
    const after = await probe(page);
    await touch(page, 'touchEnd');
    await until(page, "JSON.parse(Module.ccall('GameProbe', 'string')).finished", 'the end of the run');
    const moved = Math.hypot(after.player[0] - before.player[0], after.player[2] - before.player[2]);
    assert.ok(moved > 1, `the character moved ${moved.toFixed(2)} units under the finger`);
    assert.equal(after.state, 'Play', 'the joystick touch started play');
    recorded = {
      session: await read(page, "Module.FS.readFile('/tmp/touch.rec', { encoding: 'utf8' })"),
      shot: await canvasShot(page, 'browser-crater-fields.png'),
    };
    assert.match(recorded.session, /\bdown\b[^\n]*\n(.*\n)*.*\bup\b/, 'the recording holds the touch');
    assert.match(recorded.session, /\nend\b/, 'the recording has its end line');
    fs.writeFileSync(path.join(out, 'touch.rec'), recorded.session);
    await page.close();
  });

  it('draws the frame the native game draws replaying the browser\'s recording', () => {
    assert.ok(recorded, 'needs the touch-drag run');
    const db = path.join(out, 'native.db');
    const frame = (args, name, options) => {
      const shot = path.join(out, name);
      fs.rmSync(db, { force: true });
      fs.rmSync(shot, { force: true });
      runNative(['--headless', '--screenshot', shot, '--at', '3', ...args], options);
      return decodePng(fs.readFileSync(shot));
    };
    const browserFrame = decodePng(fs.readFileSync(recorded.shot));
    // The browser's recording replayed natively: the same frames, the same touches on them, the same store; the
    // replay fails unless it ends as the browser's run did (frames and summary; see ENDED_ALIKE for the digest).
    const nativeFrame = frame(['--replay', path.join(out, 'touch.rec')], 'native-crater-fields.png',
      { allowTraceDivergence: true });
    const share = differentShare(browserFrame, nativeFrame);
    measured.frameDifference = share;
    assert.ok(share <= MAX_DIFFERENT_SHARE,
      `${(share * 100).toFixed(2)}% of the pixels differ from the native frame (at most ${MAX_DIFFERENT_SHARE * 100}%)`);
    // The same comparison must see a frame where the finger did nothing.
    const idle = differentShare(browserFrame, frame(['--scene', '2', '--set', 'cameraTarget2=int:1', '--save', db],
      'native-crater-fields-no-touch.png'));
    assert.ok(idle > MAX_DIFFERENT_SHARE, `without the touch ${(idle * 100).toFixed(2)}% differ: too few to tell`);
  });

  it('plays Crater Fields in real time: touch steers, sound starts on the touch, hidden pauses', async () => {
    const page = await openPage('--scene 2 --set cameraTarget2=int:1 --save /tmp/play.db');
    await firstFrame(page);
    measured.firstFrameMs = await read(page, 'window.gameFirstFrameMs');
    // Frame cost: the work of each frame callback, and the time between frames.
    await read(page, `window.frameWork = []; window.frameStarts = [];
      Module.preMainLoop = () => { window.frameStarts.push(performance.now()); };
      Module.postMainLoop = () => { window.frameWork.push(performance.now() - window.frameStarts.at(-1)); }; 0`);
    const start = await probe(page);
    assert.equal(await read(page, 'Module.SDL2.audioContext.state'), 'suspended', 'no sound before a touch');
    await drag(page, { start: Math.max(start.time + 0.2, 1.2) });
    await new Promise((r) => setTimeout(r, 1500));
    const held = await probe(page);
    await touch(page, 'touchEnd');
    const moved = Math.hypot(held.player[0] - start.player[0], held.player[2] - start.player[2]);
    assert.ok(moved > 1, `the character moved ${moved.toFixed(2)} units in real time`);
    await until(page, "Module.SDL2.audioContext.state === 'running'", 'sound after the touch', 10);
    await new Promise((r) => setTimeout(r, 2000));
    const timing = await read(page, '({ work: window.frameWork.slice(10), starts: window.frameStarts.slice(10) })');
    const intervals = timing.starts.slice(1).map((t, i) => t - timing.starts[i]);
    measured.frameWorkMs = { median: median(timing.work), p95: percentile(timing.work, 0.95) };
    measured.frameIntervalMs = { median: median(intervals), p95: percentile(intervals, 0.95) };
    // Another tab in front hides this one: its game time must stand still until it is back.
    const other = await browser.newPage();
    pages.push(other);
    await other.bringToFront();
    await until(page, "document.visibilityState === 'hidden'", 'the tab to be hidden', 10);
    const hidden = await probe(page);
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal((await probe(page)).frame, hidden.frame, 'no frame ran while the tab was hidden');
    assert.equal(await read(page, 'Module.SDL2.audioContext.state'), 'suspended', 'sound stops while hidden');
    await page.bringToFront();
    await nextFrame(page);
    const back = await probe(page);
    assert.ok(back.time - hidden.time < 0.2, `the time away was not played: ${(back.time - hidden.time).toFixed(3)} s`);
    await other.close();
    await page.close();
  });

  it('keeps a shop purchase through a reload and a killed tab', async () => {
    const page = await openPage('--scene 8 --set Currency=float:5000');
    await firstFrame(page);
    await untilGameTime(page, 0.5);
    await tap(page, 150, 842); // SUIT SHOP
    await untilGameTime(page, (await probe(page)).time + 0.6);
    await canvasShot(page, 'browser-suit-shop.png');
    await tap(page, 428, 282); // the oxygen row's buy button
    await read(page, 'Module.storeSync.settled()');
    const sync = await read(page, 'Module.storeSync.state');
    assert.ok(sync.copies > 0, 'the purchase was copied to IndexedDB');
    measured.syncMs = sync.lastMs;
    assert.ok((await read(page, 'window.vibrations.length')) > 0, 'the purchase buzzed');
    await untilGameTime(page, (await probe(page)).time + 0.5);
    await canvasShot(page, 'browser-suit-shop-bought.png');

    const dump = async (p) => {
      for (let i = 0; i < 600; ++i) {
        const line = p.lines.find((l) => l.startsWith('{"'));
        if (line) return JSON.parse(line);
        await new Promise((r) => setTimeout(r, 50));
      }
      throw new Error(`no store dump in the console: ${p.lines.slice(-5).join(' | ')}`);
    };
    const check = (store, when) => {
      assert.equal(store.IncOxygenLevel?.value, 1, `${when}: the oxygen upgrade is bought once`);
      assert.ok(store.Currency.value < 5000, `${when}: the money was spent (${store.Currency.value} left)`);
    };
    const reloaded = await openPage('--dump-store');
    check(await dump(reloaded), 'after a reload');
    await reloaded.close();

    // Killed mid-play: the renderer dies at once, with no unload handlers; what was copied before stays.
    // The crash never answers its own call: wait for the tab's death instead.
    const died = new Promise((resolve) => page.once('error', resolve));
    page.cdp.send('Page.crash').catch(() => {});
    await Promise.race([died, new Promise((r) => setTimeout(r, 10000))]);
    const afterCrash = await openPage('--dump-store');
    check(await dump(afterCrash), 'after the tab was killed');
    await afterCrash.close();
  });

  it('shows no errors in the console', () => {
    assert.deepEqual(problems, []);
  });

  after(() => {
    const site = path.join(root, 'build', 'web', 'site');
    const size = (f) => fs.statSync(path.join(site, f)).size;
    console.log(`measured: ${JSON.stringify({ ...measured, wasmBytes: size('game.wasm'), jsBytes: size('game.js'), dataBytes: size('game.data') })}`);
  });
});
