// Debian's firefox-esr in a real window, driven through its own remote
// protocol (Marionette: JSON messages framed as "length:json" on a TCP
// socket, WebDriver's commands by name). Each browser has its own X server
// (Xvfb on a free display) whose screen is the device's, in device pixels;
// the browser fills it (kiosk) at the device's pixel ratio, so the page's
// viewport is the device's viewport.
//
//   const fx = await Firefox.launch({ width: 1024, height: 768, ratio: 2 });
//   await fx.navigate(url);
//   await fx.script('return window.lwPage');
//   await fx.close();
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';

// The browser's program, or null.
export function firefoxPath() {
  if (process.env.LW_FIREFOX) return existsSync(process.env.LW_FIREFOX) ? process.env.LW_FIREFOX : null;
  try {
    return execFileSync('sh', ['-c', 'command -v firefox-esr'], { encoding: 'utf8' }).trim() || null;
  } catch {
    return null;
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// An X server of its own: resolves with its display once it takes clients.
function startXvfb(width, height) {
  return new Promise((resolve, reject) => {
    const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-noreset'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    let said = '';
    let err = '';
    x.stderr.on('data', (d) => (err += d));
    x.stdio[3].on('data', (d) => {
      said += d;
      if (said.includes('\n')) resolve({ process: x, display: ':' + said.trim() });
    });
    x.on('error', (e) => reject(new Error('cannot run Xvfb: ' + e.message)));
    x.on('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${err.trim().split('\n').pop()}`)));
  });
}

// Marionette's framing: "length:json", the length in bytes.
class Connection {
  constructor(socket) {
    this.socket = socket;
    this.buffer = Buffer.alloc(0);
    this.waiting = new Map();
    this.nextId = 1;
    this.hello = new Promise((resolve) => (this.onHello = resolve));
    socket.on('data', (d) => this.receive(d));
    socket.on('close', () => {
      for (const { reject } of this.waiting.values()) reject(new Error('the browser closed its remote connection'));
      this.waiting.clear();
    });
  }

  receive(data) {
    this.buffer = Buffer.concat([this.buffer, data]);
    for (;;) {
      const colon = this.buffer.indexOf(':');
      if (colon < 0) return;
      const length = Number(this.buffer.subarray(0, colon).toString());
      if (this.buffer.length < colon + 1 + length) return;
      const message = JSON.parse(this.buffer.subarray(colon + 1, colon + 1 + length).toString());
      this.buffer = this.buffer.subarray(colon + 1 + length);
      if (!Array.isArray(message)) {
        this.onHello(message);
        continue;
      }
      // [1, id, error, result]
      const [, id, error, result] = message;
      const w = this.waiting.get(id);
      if (!w) continue;
      this.waiting.delete(id);
      if (error) w.reject(new Error(`${w.command}: ${error.error}: ${error.message}`));
      else w.resolve(result);
    }
  }

  send(command, params = {}) {
    const id = this.nextId++;
    const body = Buffer.from(JSON.stringify([0, id, command, params]));
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, command });
      this.socket.write(`${body.length}:`);
      this.socket.write(body);
    });
  }
}

export class Firefox {
  // A browser whose page is `width` x `height` CSS pixels at `ratio` device
  // pixels each.
  static async launch({ width, height, ratio = 1, log = null } = {}) {
    const program = firefoxPath();
    if (!program) throw new Error('no firefox-esr');
    const screen = { width: Math.round(width * ratio), height: Math.round(height * ratio) };
    const x = await startXvfb(screen.width, screen.height);
    const profile = mkdtempSync(path.join(tmpdir(), 'lw-firefox-'));
    const prefs = {
      'marionette.port': 0, // any free port, written to the profile's MarionetteActivePort
      'layout.css.devPixelsPerPx': String(ratio),
      'browser.shell.checkDefaultBrowser': false,
      'browser.startup.homepage_override.mstone': 'ignore',
      'browser.aboutwelcome.enabled': false,
      'datareporting.policy.dataSubmissionEnabled': false,
      'toolkit.telemetry.reportingpolicy.firstRun': false,
      'app.update.disabledForTesting': true,
      'browser.sessionstore.resume_from_crash': false,
      // Sound waits for a tap, as on a phone.
      'media.autoplay.default': 1,
      'media.autoplay.blocking_policy': 2,
      // What the page writes to the console reaches the browser's output.
      'devtools.console.stdout.content': true,
    };
    writeFileSync(
      path.join(profile, 'user.js'),
      Object.entries(prefs)
        .map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});`)
        .join('\n') + '\n',
    );
    const output = [];
    // In the window: MOZ_HEADLESS, even empty, would keep it off the screen.
    const { MOZ_HEADLESS, ...inherited } = process.env;
    const browser = spawn(program, ['--marionette', '--kiosk', '--no-remote', '--new-instance', '--profile', profile, 'about:blank'], {
      env: { ...inherited, DISPLAY: x.display, MOZ_CRASHREPORTER_DISABLE: '1' },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    for (const s of [browser.stdout, browser.stderr])
      s.on('data', (d) => {
        output.push(String(d));
        if (log) log(String(d));
      });
    const fx = new Firefox(x, browser, profile, output, { width, height, ratio });
    try {
      const portFile = path.join(profile, 'MarionetteActivePort');
      const end = Date.now() + 120000;
      while (!existsSync(portFile) || !readFileSync(portFile, 'utf8').trim()) {
        if (browser.exitCode !== null) throw new Error('firefox-esr ended at once: ' + output.join('').slice(-500));
        if (Date.now() > end) throw new Error('firefox-esr opened no remote port in 120 s');
        await sleep(100);
      }
      const port = Number(readFileSync(portFile, 'utf8').trim());
      const socket = await new Promise((resolve, reject) => {
        const s = connect(port, '127.0.0.1', () => resolve(s));
        s.on('error', reject);
      });
      fx.connection = new Connection(socket);
      await fx.connection.hello;
      const session = await fx.connection.send('WebDriver:NewSession', {
        capabilities: { alwaysMatch: { pageLoadStrategy: 'normal' } },
      });
      fx.version = session.capabilities?.browserVersion;
      // Without a window manager the window keeps its first size: it is
      // given the device's (CSS pixels; kiosk shows no browser frame).
      await fx.connection.send('WebDriver:SetWindowRect', { x: 0, y: 0, width, height });
      return fx;
    } catch (e) {
      await fx.close();
      throw e;
    }
  }

  constructor(x, browser, profile, output, device) {
    this.x = x;
    this.browser = browser;
    this.profile = profile;
    this.output = output;
    this.device = device;
    this.connection = null;
  }

  async close() {
    if (this.connection) {
      await Promise.race([this.connection.send('Marionette:Quit', { flags: ['eForceQuit'] }).catch(() => {}), sleep(3000)]);
      this.connection.socket.destroy();
    }
    if (this.browser.exitCode === null) {
      const ended = new Promise((r) => this.browser.once('exit', r));
      this.browser.kill('SIGTERM');
      await Promise.race([ended, sleep(5000)]);
      if (this.browser.exitCode === null) this.browser.kill('SIGKILL');
    }
    this.x.process.removeAllListeners('exit');
    this.x.process.kill('SIGTERM');
    rmSync(this.profile, { recursive: true, force: true });
  }

  // The page's errors in the browser's output: its console's (quoted, unlike
  // the browser's own) and anything its scripts threw.
  pageErrors() {
    return this.output
      .join('')
      .split('\n')
      .filter((l) => /^console\.error: "/.test(l) || /^JavaScript error: http:\/\/127\.0\.0\.1/.test(l));
  }

  navigate(url) {
    return this.connection.send('WebDriver:Navigate', { url });
  }

  // The value of `body` (a function body; `args` are its arguments).
  async script(body, args = []) {
    return (await this.connection.send('WebDriver:ExecuteScript', { script: body, args })).value;
  }

  // Polls `body` in the page until it returns something truthy.
  async until(body, what, timeout = 20000, args = []) {
    const end = Date.now() + timeout;
    let last;
    while (Date.now() < end) {
      last = await this.script(body, args);
      if (last) return last;
      await sleep(100);
    }
    throw new Error(`waited ${timeout / 1000} s in firefox for ${what}`);
  }

  // The browser's own pointer: a finger (or the mouse) down at (x, y) CSS
  // pixels of the viewport, a short hold, up; or a drag along `to`.
  async tap(x, y, { type = 'touch', hold = 60 } = {}) {
    await this.pointer(type, [
      { type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 0 },
      { type: 'pointerDown', button: 0 },
      { type: 'pause', duration: hold },
      { type: 'pointerUp', button: 0 },
    ]);
  }

  async pointer(type, actions) {
    await this.connection.send('WebDriver:PerformActions', {
      actions: [{ type: 'pointer', id: 'finger', parameters: { pointerType: type }, actions }],
    });
    await this.connection.send('WebDriver:ReleaseActions');
  }

  async key(value) {
    await this.connection.send('WebDriver:PerformActions', {
      actions: [{ type: 'key', id: 'keys', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
    });
    await this.connection.send('WebDriver:ReleaseActions');
  }

  // The viewport as the browser shows it, a PNG in device pixels.
  async screenshot() {
    const shot = await this.connection.send('WebDriver:TakeScreenshot', { full: false, hash: false });
    return Buffer.from(shot.value, 'base64');
  }
}

// The game's page in a Firefox: its record of its state and its scene dump,
// read the way tests/web/support.mjs reads them in chromium.
export class FirefoxGame {
  constructor(fx) {
    this.fx = fx;
  }

  // Opens the page and waits for the game's first frame; an error the page
  // throws or logs on the way fails at once, with its line.
  async open(url, timeout = 90000) {
    await this.fx.navigate(url);
    const end = Date.now() + timeout;
    for (;;) {
      const s = await this.state();
      if (s && s.trouble) throw new Error('the game did not start in firefox: ' + s.trouble);
      if (s && s.firstFrameAt !== null) return s;
      const errors = this.fx.pageErrors();
      if (errors.length) throw new Error('the game did not start in firefox: ' + errors.join(' | '));
      if (Date.now() > end) throw new Error(`no first frame in firefox in ${timeout / 1000} s`);
      await sleep(100);
    }
  }

  state() {
    return this.fx.script('return window.lwPage');
  }

  async dump() {
    const text = await this.fx.script(
      'const p = Module._lw_dump(); const t = UTF8ToString(p); Module._free(p); return t;',
    );
    return JSON.parse(text);
  }

  async until(test, what, timeout = 15000) {
    const end = Date.now() + timeout;
    let dump;
    while (Date.now() < end) {
      dump = await this.dump();
      if (test(dump)) return dump;
      await sleep(100);
    }
    throw new Error(`waited ${timeout / 1000} s in firefox for ${what}; last ui: ${JSON.stringify(dump?.services?.ui)}`);
  }

  // The centre of an object of the canvas, in CSS pixels of the viewport.
  async locate(pathEnd) {
    const dump = await this.dump();
    const object = (dump.objects || []).find(
      (o) => o.activeInHierarchy && (o.path === pathEnd || o.path.endsWith('/' + pathEnd)),
    );
    if (!object) throw new Error(`no active object at '${pathEnd}' in firefox`);
    const box = await this.fx.script(
      'const r = document.getElementById("canvas").getBoundingClientRect(); return [r.left, r.top];',
    );
    const [x, y, w, h] = object.screenRect;
    return { x: box[0] + x + w / 2, y: box[1] + y + h / 2 };
  }

  async tap(pathEnd, options) {
    const p = await this.locate(pathEnd);
    await this.fx.tap(p.x, p.y, options);
  }

  wait(seconds) {
    return sleep(seconds * 1000);
  }
}
