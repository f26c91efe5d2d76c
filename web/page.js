// The page around the program: the command line from the URL, the canvas, the
// keyboard and the touch buttons, the pause, and the furniture (fullscreen,
// screenshots, recordings, the player's own data files, settings).
//
// The program (quorvane.js + quorvane.wasm) runs on this thread and gives the
// browser its event loop back inside every host wait; the handlers here only
// ever queue things for it (quorvane_* exports) and draw what it hands over.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const stage = $('stage');
  const note = $('note');

  // ---- The command line: ?args=--input+demo.txt+--hash-log+out.hash ----------
  const params = new URLSearchParams(location.search);
  const args = (params.get('args') || '').split(/\s+/).filter((a) => a.length > 0);
  const optionValue = (name) => {
    for (let i = 0; i < args.length; ++i) {
      if (args[i] === name) return { index: i + 1, value: args[i + 1] };
      if (args[i].startsWith(name + '=')) return { index: i, value: args[i].slice(name.length + 1), inline: true };
    }
    return null;
  };
  const setOption = (found, name, value) => {
    if (found.inline) args[found.index] = name + '=' + value;
    else args[found.index] = value;
  };
  const headless = args.includes('--headless');
  // A live session keeps its keys, so that the player can download them as a recording.
  if (!headless && !optionValue('--record')) args.push('--record', 'session.txt');
  const recordFile = () => optionValue('--record').value;

  // Files the page writes into the program's file system before it starts.
  const files = [];
  const output = [];

  const quorvane = {
    exitCode: null,
    // The text (or, with 'binary', the bytes) of a file the program wrote;
    // relative names are in the directory it started in.
    readFile(name, encoding) {
      if (typeof FS === 'undefined') return null;
      const path = name.startsWith('/') ? name : '/' + name;
      try {
        return FS.readFile(path, { encoding: encoding === 'binary' ? 'binary' : 'utf8' });
      } catch (e) {
        return null;
      }
    },
    tick() {
      return ready ? Module._quorvane_tick() : 0;
    },
    // Everything the program wrote to stdout and stderr, line by line.
    get output() {
      return output.join('\n');
    },
  };
  window.quorvane = quorvane;

  let ready = false;    // the program's runtime is up
  let exited = false;

  // ---- The picture ----------------------------------------------------------------
  let image = null;
  function fitCanvas() {
    // After the end nothing redraws the canvas: the last picture stays as it was.
    if (exited) return;
    const box = stage.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    canvas.style.width = box.width + 'px';
    canvas.style.height = box.height + 'px';
    const width = Math.max(1, Math.round(box.width * ratio));
    const height = Math.max(1, Math.round(box.height * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = null;
    }
  }
  new ResizeObserver(fitCanvas).observe(stage);
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  // ---- The program's calls (the EM_JS functions of web_backend.cpp) --------------
  window.QuorvanePage = {
    present(heap8, heap32, pixels, width, height, rects, count) {
      if (canvas.width !== width || canvas.height !== height) return;  // resized since: the next present redraws
      if (!image || image.data.buffer !== heap8.buffer || image.data.byteOffset !== pixels || image.width !== width) {
        image = new ImageData(new Uint8ClampedArray(heap8.buffer, pixels, width * height * 4), width, height);
      }
      for (let i = 0; i < count; ++i) {
        const r = (rects >> 2) + i * 4;
        context.putImageData(image, 0, 0, heap32[r], heap32[r + 1], heap32[r + 2], heap32[r + 3]);
      }
    },
    exited(code) {
      finish(code);
    },
    paused(reasons) {
      pausedReasons = reasons;
      showNote();
    },
    loadSettings() {
      try {
        return localStorage.getItem('quorvane.conf') || '';
      } catch (e) {
        return '';
      }
    },
    saveSettings(text) {
      try {
        localStorage.setItem('quorvane.conf', text);
      } catch (e) {
        // A page without storage (private mode) keeps its settings for this visit only.
      }
    },
  };

  function finish(code) {
    if (exited) return;
    exited = true;
    quorvane.exitCode = code;
    showNote();
    if (!headless) $('again').hidden = false;
  }

  // ---- Notes over the picture -------------------------------------------------------
  let pausedReasons = 0;
  function showNote() {
    let text = '';
    if (!ready && !exited) text = 'Loading…';
    else if (exited) text = headless ? 'Finished, exit status ' + quorvane.exitCode : '';
    else if (pausedReasons & 2) text = 'Click or tap the picture to play';
    else if (pausedReasons & 4) text = '';
    else if (pausedReasons & 1) text = 'Paused: press Pause to go on';
    note.textContent = text;
    note.hidden = text === '';
  }

  // ---- Keys -------------------------------------------------------------------------
  const hold = (reason, on) => ready && !exited && Module._quorvane_hold(reason, on ? 1 : 0);

  function sendKey(code, down, key, repeat, ctrl, alt) {
    if (!ready || exited) return 0;
    const chars = Array.from(key || '');
    const codePoint = chars.length === 1 ? chars[0].codePointAt(0) : 0;
    // The key's code goes in by hand: ccall would wait for the sleeping program.
    const buffer = Module._quorvane_key_code();
    const name = String(code || '').slice(0, 63);
    for (let i = 0; i < name.length; ++i) HEAPU8[buffer + i] = name.charCodeAt(i) & 0x7f;
    HEAPU8[buffer + name.length] = 0;
    return Module._quorvane_key(down ? 1 : 0, codePoint, repeat ? 1 : 0, ctrl ? 1 : 0, alt ? 1 : 0);
  }

  function onKey(e) {
    const target = e.target;
    if (target && (target.tagName === 'INPUT' || target.tagName === 'SELECT')) return;
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    const action = sendKey(e.code, e.type === 'keydown', e.key, e.repeat, e.ctrlKey && !altGraph,
                           e.altKey && !altGraph);
    if (action === 0) return;
    // The game's keys (arrows, Space, Tab, Backspace, …) never scroll or
    // navigate; the browser's own Ctrl and Cmd shortcuts still work.
    if (!e.ctrlKey && !e.metaKey) e.preventDefault();
    if (e.type !== 'keydown') return;
    if (action === 2) toggleFullscreen();
    if (action === 3) screenshot();
  }
  window.addEventListener('keydown', onKey, true);
  window.addEventListener('keyup', onKey, true);

  // The page plays only while it has the keyboard, and says so when it has not.
  window.addEventListener('blur', () => hold(2, true));
  window.addEventListener('focus', () => hold(2, false));
  document.addEventListener('visibilitychange', () => hold(4, document.hidden));
  stage.addEventListener('pointerdown', () => {
    stage.focus();
    hold(2, false);
  });

  // ---- Touch buttons: each sends its key's make while held, the break when let go ----
  const touch = $('touch');
  const hasTouch = navigator.maxTouchPoints > 0 || 'ontouchstart' in window;
  touch.hidden = !hasTouch;
  document.body.classList.toggle('touch', hasTouch);
  for (const button of touch.querySelectorAll('button[data-code]')) {
    const code = button.dataset.code, key = button.dataset.key || '';
    let pressed = false;
    const press = (e) => {
      e.preventDefault();
      if (pressed) return;
      pressed = true;
      button.classList.add('pressed');
      hold(2, false);
      sendKey(code, true, key, false, false, false);
    };
    const release = (e) => {
      e.preventDefault();
      if (!pressed) return;
      pressed = false;
      button.classList.remove('pressed');
      sendKey(code, false, key, false, false, false);
    };
    button.addEventListener('touchstart', press, { passive: false });
    button.addEventListener('touchend', release, { passive: false });
    button.addEventListener('touchcancel', release, { passive: false });
    button.addEventListener('mousedown', press);
    button.addEventListener('mouseup', release);
    button.addEventListener('mouseleave', release);
    button.addEventListener('contextmenu', (e) => e.preventDefault());
  }

  // ---- Furniture ------------------------------------------------------------------------
  const app = $('app');
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (app.requestFullscreen) app.requestFullscreen().catch(() => {});
  }
  function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }
  function screenshot() {
    if (!ready) return;
    if (!Module._quorvane_screenshot()) return;
    download(FS.readFile('/screenshot.png'), 'quorvane-' + quorvane.tick() + '.png', 'image/png');
  }
  // After a click the keyboard belongs to the game again.
  const button = (id, action) => $(id).addEventListener('click', (e) => {
    action(e);
    stage.focus();
  });
  button('fullscreen', toggleFullscreen);
  button('screenshot', screenshot);
  button('pause', () => hold(1, true));
  button('recording', () => {
    const text = quorvane.readFile(recordFile(), 'binary');
    if (text) download(text, 'quorvane-recording.txt', 'text/plain');
  });
  button('again', () => location.reload());
  button('more', () => {
    $('panel').hidden = !$('panel').hidden;
    $('more').setAttribute('aria-expanded', String(!$('panel').hidden));
  });

  const square = $('square'), integer = $('integer');
  const saved = window.QuorvanePage.loadSettings();
  square.checked = /^\s*aspect\s*=\s*none/m.test(saved);
  integer.checked = /^\s*integer-scale\s*=\s*yes/m.test(saved);
  const layout = () => {
    if (ready && !exited) Module._quorvane_layout(square.checked ? 1 : 0, integer.checked ? 1 : 0);
    stage.focus();
  };
  square.addEventListener('change', layout);
  integer.addEventListener('change', layout);
  // A run's language is fixed before it starts: the choice is saved for the next start.
  const language = $('language');
  language.value = /^\s*language\s*=\s*en\b/m.test(saved) ? 'en' : 'fi';
  language.addEventListener('change', () => {
    if (ready) Module._quorvane_language(language.value === 'en' ? 1 : 0);
    stage.focus();
  });

  // The player's own files, read here and kept in this tab only (never sent anywhere).
  const kDataKey = 'quorvane.data', kReplayKey = 'quorvane.replay';
  const toBase64 = (bytes) => {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  };
  const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  async function keep(key, fileList) {
    const kept = {};
    for (const f of fileList) kept[f.name] = toBase64(new Uint8Array(await f.arrayBuffer()));
    try {
      sessionStorage.setItem(key, JSON.stringify(kept));
    } catch (e) {
      console.warn('quorvane: the files are too large to keep in this tab');
      return;
    }
    location.reload();
  }
  $('data-files').addEventListener('change', (e) => keep(kDataKey, e.target.files));
  $('data-folder').addEventListener('change', (e) => keep(kDataKey, e.target.files));
  $('replay-file').addEventListener('change', (e) => keep(kReplayKey, Array.from(e.target.files).slice(0, 1)));
  button('pick-files', () => $('data-files').click());
  button('pick-folder', () => $('data-folder').click());
  button('pick-replay', () => $('replay-file').click());
  button('free-data', () => {
    sessionStorage.removeItem(kDataKey);
    sessionStorage.removeItem(kReplayKey);
    location.reload();
  });
  function kept(key) {
    try {
      return JSON.parse(sessionStorage.getItem(key) || 'null');
    } catch (e) {
      return null;
    }
  }
  const ownData = kept(kDataKey);
  if (ownData && !optionValue('--data-dir')) {
    for (const name of Object.keys(ownData)) files.push({ path: '/own-data/' + name, bytes: fromBase64(ownData[name]) });
    args.push('--data-dir', '/own-data');
    $('free-data').hidden = false;
  }
  const replay = kept(kReplayKey);
  if (replay && !optionValue('--input')) {
    const name = Object.keys(replay)[0];
    files.push({ path: '/replay/' + name, bytes: fromBase64(replay[name]) });
    args.push('--input', '/replay/' + name);
    sessionStorage.removeItem(kReplayKey);  // one replay; the next load plays again
  }

  // ---- Starting the program -------------------------------------------------------
  const kPacked = ['demo.txt'];  // packed with the page (quorvane.data)
  // --input names a file packed with the page (demo.txt) or one beside the page.
  async function fetchInput() {
    const input = optionValue('--input');
    if (!input || !input.value || input.value.startsWith('/') || kPacked.includes(input.value)) return;
    try {
      const response = await fetch(input.value);
      if (!response.ok) return;  // not beside the page: the packed file, or the program says it is missing
      const path = '/fetched/' + input.value.replace(/^.*\//, '');
      files.push({ path, bytes: new Uint8Array(await response.arrayBuffer()) });
      setOption(input, '--input', path);
    } catch (e) {
      // Unreachable: as if missing.
    }
  }

  window.Module = {
    arguments: args,
    print: (text) => {
      output.push(text);
      console.log(text);
    },
    printErr: (text) => {
      output.push(text);
      console.warn(text);
    },
    preRun: [() => {
      for (const f of files) {
        FS.mkdirTree(f.path.replace(/\/[^/]*$/, ''));
        FS.writeFile(f.path, f.bytes);
      }
    }],
    onRuntimeInitialized: () => {
      ready = true;
      showNote();
      if (!headless) {
        const frame = () => {
          if (exited) return;
          Module._quorvane_frame();
          requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      }
    },
    // The program's exit (a stop before its first wait: a bad command line);
    // the ordinary end arrives through QuorvanePage.exited.
    quit: (status, toThrow) => {
      if (!(typeof Asyncify !== 'undefined' && Asyncify.currData)) finish(status);
      throw toThrow;
    },
    onAbort: (what) => {
      console.error('quorvane: stopped: ' + what);
      finish(-1);
    },
  };

  showNote();
  stage.focus();
  fetchInput().then(() => {
    const script = document.createElement('script');
    script.src = 'quorvane.js';
    document.body.appendChild(script);
  });
})();
