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
  const userArgs = (params.get('args') || '').split(/\s+/).filter((a) => a.length > 0);
  // The page's own options go before the player's, so that an option of the
  // player's left without its value (`--input` at the end) is refused as on
  // the desktop rather than taking one of the page's as its value.
  const pageArgs = [];
  const args = [];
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
  const given = (name) => userArgs.some((a) => a === name || a.startsWith(name + '='));
  // ?video: this page makes a video of a replay (see "Videos" below) and runs it headless.
  const videoRun = params.has('video');
  const headless = videoRun || userArgs.includes('--headless');
  // A live session keeps its keys, so that the player can download them as a recording.
  if (!headless && !given('--record')) pageArgs.push('--record', 'session.txt');
  if (videoRun && !userArgs.includes('--headless')) pageArgs.push('--headless');
  const recordFile = () => optionValue('--record').value;

  // Files the page writes into the program's file system before it starts.
  const files = [];
  const output = [];

  const quorvane = {
    exitCode: null,
    video: null,  // the last video made: { frames, seconds (to make it), bytes, type } or { failed }
    settings: null,  // the settings in effect, once the program has read them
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
  // The numbers the program and the page pass each other, by name (quorvane_names
  // in web_backend.cpp): names.hold the pause's reasons, names.key a key's action.
  let names = null;
  let exited = false;
  let slow = false;     // the page's files are taking long to arrive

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
    tickReached(tick, hash, machine) {
      sharedRunChecked(tick, hash, machine);
    },
    // A line of the run's: a state loaded, or why not.
    notice(line) {
      if (line.startsWith("Can't")) showProblem(line + '. The game goes on as it was.');
      else flash(line);
    },
    videoFrame(heap8, pixels, width, height) {
      videoFrame(heap8, pixels, width, height);
    },
    videoBehind() {
      return !video.failed && (video.encoder.encodeQueueSize > 8 || video.adding > 16);
    },
    paused(reasons) {
      pausedReasons = reasons;
      showNote();
    },
    // The settings in effect (the saved ones, the command line's on top), by
    // the settings file's keys, as the program starts.
    settings(settings) {
      quorvane.settings = settings;
      square.checked = settings.aspect === 'none';
      integer.checked = settings['integer-scale'];
      language.value = settings.language;
      layoutClass();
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
    if (videoRun) finishVideo(code);
    if (!headless) $('again').hidden = false;
  }

  // ---- What went wrong, where the player looks ------------------------------------
  // Every line the program writes to stderr, and the page's own failures, show
  // in a box over the picture with the ways out that apply: the free data set
  // again, the default settings, the page without the URL's options.
  const problems = $('problems');
  const problemLines = [];
  const kDataFiles = ['QUORVA.INI', 'alku2.pcx', 'menu.pcx', 'zazid2.pcx', 'loppu.pcx', 'bold.fnt'];
  const usingOwnData = () => pageArgs.includes('/own-data');
  function showProblem(line) {
    // A failure said twice (the runtime gives up on its code more than once) shows once.
    if (problemLines.includes(line)) return;
    problemLines.push(line);
    $('problem-text').textContent = problemLines.join('\n');
    $('free-data-2').hidden = !usingOwnData();
    let savedSettings = '';
    try {
      savedSettings = localStorage.getItem('quorvane.conf') || '';
    } catch (e) {
      // No storage: no settings to go back from.
    }
    $('default-settings').hidden = savedSettings === '';
    $('plain-url').hidden = !params.has('args');
    problems.hidden = false;
  }
  // A failure of the page itself: the program never started or can't go on.
  function pageFailed(line) {
    showProblem(line);
    if (!exited) finish(-1);
  }
  $('free-data-2').addEventListener('click', () => {
    sessionStorage.removeItem('quorvane.data');
    sessionStorage.removeItem('quorvane.replay');
    location.reload();
  });
  $('default-settings').addEventListener('click', () => {
    try {
      localStorage.removeItem('quorvane.conf');
    } catch (e) {
      // Nothing kept.
    }
    location.reload();
  });
  $('plain-url').addEventListener('click', () => location.assign(location.pathname));
  $('dismiss').addEventListener('click', () => {
    problems.hidden = true;
    stage.focus();
  });

  // ---- Notes over the picture -------------------------------------------------------
  let flashText = '', flashTimer = null;
  function flash(text) {
    flashText = text;
    clearTimeout(flashTimer);
    flashTimer = setTimeout(() => {
      flashText = '';
      showNote();
    }, 5000);
    showNote();
  }
  let pausedReasons = 0;
  let videoNote = '';  // a video being made says how far it has got, over everything else
  function showNote() {
    let text = '';
    if (!ready && !exited) text = slow ? 'Still loading…' : 'Loading…';
    else if (exited) text = headless ? 'Finished, exit status ' + quorvane.exitCode : '';
    else if (pausedReasons & names.hold.focus) text = 'Click or tap the picture to play';
    else if (pausedReasons & names.hold.hidden) text = '';
    else if (pausedReasons & names.hold.key) text = 'Paused: press Pause to go on';
    if (flashText && !(pausedReasons & names.hold.key)) text = flashText;
    if (videoNote) text = videoNote;
    note.textContent = text;
    note.hidden = text === '';
  }

  // ---- Keys -------------------------------------------------------------------------
  // The program's JSON of names, read straight from its memory (the program may be asleep).
  function readNames() {
    const start = Module._quorvane_names();
    let text = '';
    for (let i = start; HEAPU8[i] !== 0; ++i) text += String.fromCharCode(HEAPU8[i]);
    return JSON.parse(text);
  }
  // `reason`: a name of names.hold.
  const hold = (reason, on) => ready && !exited && Module._quorvane_hold(names.hold[reason], on ? 1 : 0);

  function sendKey(code, down, key, repeat, ctrl, alt) {
    if (!ready || exited) return names ? names.key.leave : null;
    // A shared run plays to its check untouched; the pause still works.
    if (shared && !shared.done && code !== 'Pause') return names.key.taken;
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
    if (action === null || action === names.key.leave) return;
    // The game's keys (arrows, Space, Tab, Backspace, …) never scroll or
    // navigate; the browser's own Ctrl and Cmd shortcuts still work.
    if (!e.ctrlKey && !e.metaKey) e.preventDefault();
    if (e.type !== 'keydown') return;
    if (action === names.key.fullscreen) toggleFullscreen();
    if (action === names.key.screenshot) screenshot();
    if (action === names.key.save) saveState();
    if (action === names.key.load) loadNewestState();
  }
  window.addEventListener('keydown', onKey, true);
  window.addEventListener('keyup', onKey, true);

  // The page plays only while it has the keyboard, and says so when it has not.
  window.addEventListener('blur', () => hold('focus', true));
  window.addEventListener('focus', () => hold('focus', false));
  document.addEventListener('visibilitychange', () => hold('hidden', document.hidden));
  stage.addEventListener('pointerdown', () => {
    stage.focus();
    hold('focus', false);
  });

  // ---- The picture in words, for screen readers: the canvas's text alternative,
  // and a live region that says when the screen changes.
  let screenName = '';
  let namedAt = 0;
  function nameScreen() {
    const now = performance.now();
    if (now - namedAt < 500) return;
    namedAt = now;
    const at = Module._quorvane_screen();
    const name = new TextDecoder().decode(HEAPU8.subarray(at, HEAPU8.indexOf(0, at)));
    if (name === screenName) return;
    screenName = name;
    canvas.setAttribute('aria-label', name);
    $('screen-name').textContent = name;
  }

  // ---- Game controllers: the Gamepad API's standard layout into the program's
  // shared controller, which maps, repeats and holds them as the desktop does
  // (the pad-… settings lines apply). Looked at once per display frame.
  const kPadButtons = ['a', 'b', 'x', 'y', 'left-shoulder', 'right-shoulder', null, null, 'back', 'start',
                       'left-stick', 'right-stick', 'up', 'down', 'left', 'right', 'guide'];
  const pads = new Map();  // index -> { buttons: [pressed…], x, y }
  function pollPads() {
    if (!navigator.getGamepads) return;
    const seen = new Set();
    for (const gamepad of navigator.getGamepads()) {
      if (!gamepad || !gamepad.connected) continue;
      seen.add(gamepad.index);
      let state = pads.get(gamepad.index);
      if (!state) {
        pads.set(gamepad.index, (state = { buttons: [], x: 0, y: 0 }));
        padConnected();
      }
      if (shared && !shared.done) continue;  // a shared run plays to its check untouched
      let active = false;
      kPadButtons.forEach((name, i) => {
        const pressed = Boolean(gamepad.buttons[i] && gamepad.buttons[i].pressed);
        if (name === null || pressed === Boolean(state.buttons[i])) return;
        state.buttons[i] = pressed;
        active = true;
        Module._quorvane_pad_button(gamepad.index, names.pad[name], pressed ? 1 : 0);
      });
      const x = gamepad.axes[0] || 0, y = gamepad.axes[1] || 0;
      if (Math.abs(x - state.x) > 0.01 || Math.abs(y - state.y) > 0.01) {
        state.x = x;
        state.y = y;
        active = true;
        Module._quorvane_pad_stick(gamepad.index, x, y);
      }
      if (active) hold('focus', false);
    }
    // Unplugged: whatever it held is let go.
    for (const index of pads.keys()) {
      if (seen.has(index)) continue;
      pads.delete(index);
      Module._quorvane_pad_unplug(index);
    }
  }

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
      hold('focus', false);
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
  // Fullscreen is the browser's to grant, and only just after a gesture: a key,
  // a click or a tap (a controller's button is none). A request it refuses is
  // said in the note, in the menus' language, and the program's menu shows
  // whether the page is in fullscreen, whatever put it in or out.
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(fullscreenIs);
      return;
    }
    const finnish = !quorvane.settings || quorvane.settings.language !== 'en';
    const refused = (why) => {
      flash(why);
      fullscreenIs();
    };
    if (!app.requestFullscreen) {
      refused(finnish ? 'Selaimessa ei ole koko näyttöä sivulle' : 'This browser has no fullscreen for a page');
      return;
    }
    const gesture = !navigator.userActivation || navigator.userActivation.isActive;
    app.requestFullscreen().catch((e) => {
      if (!gesture) {
        refused(finnish ? 'Koko näyttö vaatii näppäimen, napsautuksen tai kosketuksen: selain ei ota sitä ohjaimelta'
                        : 'Fullscreen needs a key, a click or a tap: the browser takes none from a controller');
      } else {
        refused((finnish ? 'Selain ei salli koko näyttöä: ' : 'The browser refused fullscreen: ') + e.message);
      }
    });
  }
  function fullscreenIs() {
    if (ready && !exited) Module._quorvane_fullscreen(document.fullscreenElement ? 1 : 0);
  }
  document.addEventListener('fullscreenchange', fullscreenIs);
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
  button('pause', () => hold('key', true));
  button('recording', () => {
    const text = quorvane.readFile(recordFile(), 'binary');
    if (text) download(text, 'quorvane-recording.txt', 'text/plain');
  });
  button('save-state', () => saveState());
  button('load-state', () => loadNewestState());
  button('download-state', () => {
    const newest = states[states.length - 1];
    if (newest) download(newest.text, `quorvane-state-${newest.number}.txt`, 'text/plain');
    else flash('No saved state to download');
  });
  $('state-file').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (file) loadState(await file.text(), file.name);
  });
  button('pick-state', () => $('state-file').click());
  button('again', () => location.reload());
  button('more', () => {
    $('panel').hidden = !$('panel').hidden;
    $('more').setAttribute('aria-expanded', String(!$('panel').hidden));
  });

  // The boxes and the select show the settings in effect, as the program reads them (QuorvanePage.settings).
  const square = $('square'), integer = $('integer');
  const layoutClass = () => document.body.classList.toggle('square', square.checked);
  const layout = () => {
    layoutClass();
    if (ready && !exited) Module._quorvane_layout(square.checked ? 1 : 0, integer.checked ? 1 : 0);
    stage.focus();
  };
  square.addEventListener('change', layout);
  integer.addEventListener('change', layout);
  // A run's language is fixed before it starts: the choice is saved for the next start.
  const language = $('language');
  language.addEventListener('change', () => {
    if (ready) Module._quorvane_language(language.value === 'en' ? 1 : 0);
    stage.focus();
  });

  // ---- Save states: F5 and F9, kept in the browser's storage ----------------------
  // The last few states, as { number, text, saved (ms since 1970), picture }, newest last, under kStatesKey; a
  // state is the run's own text (platform::CurrentState), the same file the desktop
  // saves and loads. Its picture is the PNG the desktop keeps beside a slot
  // (its thumbnail and what it holds), in base64; states kept before pictures
  // were have none, and a page of then reads these as its own. Without storage
  // they last for this visit.
  const kStatesKey = 'quorvane.states', kKeptStates = 5;
  // A picture is an extra and never costs a state: one larger than this is not
  // kept (a thumbnail is about 47 KiB here), and the pictures kept together take
  // at most kPictureStore characters of the storage, the newest first.
  const kMaxPictureBytes = 64 << 10, kPictureStore = 5 * Math.ceil(kMaxPictureBytes / 3) * 4;
  const pictureFits = (p) => typeof p === 'string' && p.length > 0 && p.length <= Math.ceil(kMaxPictureBytes / 3) * 4;
  function readStates() {
    try {
      const kept = JSON.parse(localStorage.getItem(kStatesKey) || '[]');
      if (Array.isArray(kept)) {
        return kept.filter((s) => s && Number.isSafeInteger(s.number) && typeof s.text === 'string').map((s) => {
          if (s.picture !== undefined && !pictureFits(s.picture)) delete s.picture;  // not ours: the state without it
          return s;
        });
      }
    } catch (e) {
      // No storage, or an entry that isn't ours: none kept.
    }
    return [];
  }
  let states = readStates();
  // The states from `from` on as stored: with the pictures that fit in their
  // share, newest first, or with none.
  function storedStates(from, pictures) {
    let room = pictures ? kPictureStore : 0;
    const stored = states.slice(from).map((s) => ({ ...s }));
    for (let i = stored.length - 1; i >= 0; --i) {
      if (pictureFits(stored[i].picture) && stored[i].picture.length <= room) room -= stored[i].picture.length;
      else delete stored[i].picture;
    }
    return stored;
  }
  function keepStates() {
    // A full storage keeps the states without their pictures, then fewer
    // states rather than none; the newest goes in on its own as the last try.
    for (let from = 0; from < states.length; ++from) {
      for (const pictures of from === 0 ? [true, false] : [false]) {
        try {
          localStorage.setItem(kStatesKey, JSON.stringify(storedStates(from, pictures)));
          return true;
        } catch (e) {
          // Full or switched off: try with less.
        }
      }
    }
    return false;
  }
  const cText = (at) => new TextDecoder().decode(HEAPU8.subarray(at, HEAPU8.indexOf(0, at)));
  function saveState() {
    if (!ready || exited) return;
    // A number past the largest the page counts exactly would not come back
    // from the storage: with none left, nothing is saved, and the page says so.
    const highest = states.reduce((n, s) => Math.max(n, s.number), 0);
    if (highest >= Number.MAX_SAFE_INTEGER) {
      showProblem(`Can't save the state: the newest kept is state ${highest}, and there is no number after it. ` +
                  'The game goes on as it was.');
      return;
    }
    const text = cText(Module._quorvane_save_state());
    const number = highest + 1;
    const kept = { number, text, saved: Date.now() };
    const pictureAt = Module._quorvane_slot_picture(), pictureSize = Module._quorvane_slot_picture_size();
    if (pictureSize > 0 && pictureSize <= kMaxPictureBytes) {
      kept.picture = toBase64(HEAPU8.subarray(pictureAt, pictureAt + pictureSize));
    }
    states.push(kept);
    states = states.slice(-kKeptStates);
    if (keepStates()) {
      flash(`State ${number} saved`);
    } else {
      flash(`State ${number} saved for this visit`);
      showProblem(`The browser's storage is full or switched off: state ${number} is kept only until the page ` +
                  'closes. Download it (More ▾, Download state) to keep it.');
    }
    quorvane.states = states;
  }
  // `text` handed to the program, named `name` in its notices.
  function loadState(text, name) {
    if (!ready || exited) return false;
    const encoder = new TextEncoder();
    const put = (string) => {
      const bytes = encoder.encode(string);
      const at = Module._malloc(bytes.length + 1);
      HEAPU8.set(bytes, at);
      HEAPU8[at + bytes.length] = 0;
      return at;
    };
    const textAt = put(text), nameAt = put(name);
    const loading = Module._quorvane_load_state(textAt, nameAt) === 1;
    Module._free(textAt);
    Module._free(nameAt);
    return loading;
  }
  function loadNewestState() {
    const newest = states[states.length - 1];
    if (!newest) flash('No saved state to load');
    else loadState(newest.text, `state ${newest.number}`);
  }
  quorvane.states = states;
  quorvane.loadState = loadState;

  // ---- The menu: the program's own (F1, a pad's Guide or Back), drawn over the
  // picture by the program; this button opens it too, and a tap or a click on
  // one of its rows chooses that row. Its Save state and Screenshot are the
  // page's; its Load state lists the states kept here.
  const menuButton = $('menu');
  function toggleMenu() {
    if (!ready || exited || (shared && !shared.done)) return;
    hold('focus', false);
    Module._quorvane_menu();
  }
  // A click or tap on the canvas, in its pixels: on a row of the open menu, that row.
  function pointMenu(e) {
    if (!ready || exited || !quorvane.menuOpen) return;
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - box.left) * canvas.width) / box.width);
    const y = Math.floor(((e.clientY - box.top) * canvas.height) / box.height);
    if (Module._quorvane_menu_point(x, y, 1)) e.preventDefault();
  }
  canvas.addEventListener('click', pointMenu);
  button('menu', toggleMenu);
  quorvane.menuOpen = false;
  Object.assign(window.QuorvanePage, {
    menuShown(open, words) {
      quorvane.menuOpen = open;
      menuButton.setAttribute('aria-expanded', String(open));
      if (open) {
        $('screen-name').textContent = words;
      } else {
        screenName = '';  // the screen under it is said again
        namedAt = 0;
      }
    },
    menuSave: () => saveState(),
    menuScreenshot: () => screenshot(),
    stateDeleted(number) {
      states = states.filter((s) => s.number !== number);
      keepStates();
      quorvane.states = states;
    },
    // What the menu's settings changed, in the page's own controls (the program
    // has put it in effect and kept it); fullscreen is the page's to ask for.
    menuSetting(key, value) {
      if (key === 'fullscreen' && (value === 'yes') !== Boolean(document.fullscreenElement)) toggleFullscreen();
      if (key === 'aspect') square.checked = value === 'none';
      if (key === 'integer-scale') integer.checked = value === 'yes';
      layoutClass();
    },
    // The kept states as the program's slot files in `folder` (state-0007.txt,
    // dated when saved) with their pictures beside them (state-0007.png), and
    // no others, for the menu's list to read. A number past the nine digits of
    // a slot's name is not listed (F9 and Download state still reach it). A
    // picture that can't be decoded is left out: the state lists without one.
    statesToFolder(folder) {
      FS.mkdirTree(folder);
      for (const name of FS.readdir(folder)) {
        if (/^state-\d+\.(txt|png)$/.test(name)) FS.unlink(folder + '/' + name);
      }
      for (const s of states) {
        if (s.number < 1 || s.number > 999999999) continue;
        const path = `${folder}/state-${String(s.number).padStart(4, '0')}`;
        const when = Number.isFinite(s.saved) ? s.saved : 0;  // 0: kept before states had a date
        FS.writeFile(`${path}.txt`, s.text);
        FS.utime(`${path}.txt`, when, when);
        if (!pictureFits(s.picture)) continue;
        try {
          FS.writeFile(`${path}.png`, fromBase64(s.picture));
        } catch (e) {
          // Not base64: no picture.
        }
      }
    },
  });

  // ---- Notices of the page's own: a game controller found -------------------------
  // In the menus' language, as the program's menu speaks.
  function padConnected() {
    const finnish = !quorvane.settings || quorvane.settings.language !== 'en';
    flash(finnish ? 'Ohjain yhdistetty: A aloittaa' : 'Controller connected: A to start');
  }

  // The player's own files, read here and kept in this tab only (never sent anywhere).
  const kDataKey = 'quorvane.data', kReplayKey = 'quorvane.replay';
  const toBase64 = (bytes) => {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  };
  // By a plain loop: Uint8Array.from with a map function takes some seven times
  // as long, which the menu's list of pictures would wait for.
  const fromBase64 = (text) => {
    const binary = atob(text), bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  };
  async function keep(key, fileList) {
    const kept = {};
    for (const f of fileList) kept[f.name] = toBase64(new Uint8Array(await f.arrayBuffer()));
    try {
      sessionStorage.setItem(key, JSON.stringify(kept));
    } catch (e) {
      showProblem('The files are too large to keep in this tab (' + e.message + ').');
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
  // Files kept in this tab: { name: base64 } with at least one file, or null.
  // An entry that isn't that (a damaged or foreign one) is thrown away with a
  // note, so that a reload can help.
  function kept(key, what) {
    let text = null;
    try {
      text = sessionStorage.getItem(key);
    } catch (e) {
      return null;
    }
    if (text === null) return null;
    try {
      const entry = JSON.parse(text);
      const names = entry && typeof entry === 'object' && !Array.isArray(entry) ? Object.keys(entry) : [];
      if (names.length === 0) throw new Error('no files');
      const decoded = {};
      for (const name of names) {
        if (typeof entry[name] !== 'string' || name.includes('/')) throw new Error('not a file');
        decoded[name] = fromBase64(entry[name]);
      }
      return decoded;
    } catch (e) {
      sessionStorage.removeItem(key);
      showProblem(`The ${what} kept in this tab could not be read and were set aside; choose them again.`);
      return null;
    }
  }
  const ownData = kept(kDataKey, 'own data files');
  if (ownData && !given('--data-dir')) {
    for (const name of Object.keys(ownData)) files.push({ path: '/own-data/' + name, bytes: ownData[name] });
    pageArgs.push('--data-dir', '/own-data');
    $('free-data').hidden = false;
  }
  // ---- Runs shared as links: index.html#run=DATA&t=TICK&h=HASH&m=MACHINE -----------
  // DATA is the run's recording, deflated and in URL-safe base64, cut to end at
  // refresh TICK, where the picture's state hash was HASH and the machine hash
  // (the whole machine and the game's memory) MACHINE. Opening the link replays
  // the run, live, and says at TICK whether it came out the same. A link
  // without MACHINE (an older page's, or one made once a key of its refresh
  // had come in) is checked on its picture alone, and the note says so.
  const kMaxLinkChars = 200000;       // beyond this, links break in the apps that pass them on
  const kMaxRunBytes = 4 * 1024 * 1024;
  // The longest timeline a run may claim: a day of refreshes, as for a save
  // state (platform/session/state.h). A link plays at the real pace and holds
  // the player's keys until its refresh, so one that claims more would hold
  // them for days.
  const kMaxRunTicks = 6055456;
  // An ASCII string the program hands over in its memory.
  const cString = (at) => {
    let text = '';
    for (let i = at; HEAPU8[i] !== 0; ++i) text += String.fromCharCode(HEAPU8[i]);
    return text;
  };
  const toBase64Url = (bytes) => toBase64(bytes).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  const fromBase64Url = (text) => fromBase64(text.replace(/-/g, '+').replace(/_/g, '/'));
  async function pipe(bytes, stream) {
    const out = await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer();
    return new Uint8Array(out);
  }
  // The raw deflate data inflated, or null as soon as more than `limit` bytes
  // have come out of it: a small link may inflate to gigabytes.
  async function inflateAtMost(bytes, limit) {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const pieces = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > limit) {
        reader.cancel().catch(() => {});
        return null;
      }
      pieces.push(value);
    }
    const out = new Uint8Array(size);
    let at = 0;
    for (const piece of pieces) {
      out.set(piece, at);
      at += piece.length;
    }
    return out;
  }
  // The end tick of an input script: the sum of its waits, holds and presses.
  function endTick(text) {
    let tick = 0;
    for (const line of text.split('\n')) {
      const [command, a, b] = line.replace(/#.*/, '').trim().split(/\s+/);
      if (command === 'wait') tick += Number(a);
      else if (command === 'press') tick += 1;
      else if (command === 'hold') tick += Number(b);
      else if (command === 'type') tick += line.trim().length - 5;  // a tick a character
    }
    return tick;
  }
  // A link to the run so far: this session's recording (everything the program
  // was given, whether typed or replayed) up to now.
  async function shareLink() {
    if (!ready) throw new Error('the game has not started');
    const recorded = quorvane.readFile(recordFile());
    if (!recorded) throw new Error('this session keeps no recording');
    const tick = quorvane.tick();
    const hash = cString(Module._quorvane_state_hash());
    const machine = cString(Module._quorvane_machine_hash());
    const rest = tick - endTick(recorded);
    const text = recorded + (rest > 0 ? `wait ${rest}\n` : '');
    const data = toBase64Url(await pipe(new TextEncoder().encode(text), new CompressionStream('deflate-raw')));
    const link = `${location.origin}${location.pathname}#run=${data}&t=${tick}&h=${hash}` +
                 (machine ? `&m=${machine}` : '');
    if (link.length > kMaxLinkChars) {
      throw new Error(`this run is too long for a link (${Math.round(link.length / 1024)} KiB); ` +
                      'save the recording instead');
    }
    return link;
  }
  quorvane.shareLink = shareLink;
  button('share', async () => {
    try {
      const link = await shareLink();
      try {
        await navigator.clipboard.writeText(link);
        flash('A link to this run is on the clipboard');
      } catch (e) {
        showProblem('The clipboard refused the link; copy it from here:\n' + link);
      }
    } catch (e) {
      showProblem("Can't make a link: " + e.message + '.');
    }
  });

  // The run of the address's #run=, checked at its tick once it gets there.
  let shared = null;
  async function sharedRun() {
    const fields = new URLSearchParams(location.hash.slice(1));
    if (!fields.has('run')) return;
    const check = { tick: Number(fields.get('t')), hash: fields.get('h') || '', machine: fields.get('m') };
    try {
      if (location.hash.length > kMaxLinkChars) throw new Error('it is longer than any run the page makes');
      if (!Number.isSafeInteger(check.tick) || check.tick < 0 || !/^[0-9a-f]{16}$/.test(check.hash) ||
          (check.machine !== null && !/^[0-9a-f]{16}$/.test(check.machine))) {
        throw new Error('its tick or hash is missing or malformed');
      }
      const tooLong = 'its run claims more than a day of play, longer than any real session';
      if (check.tick > kMaxRunTicks) throw new Error(tooLong);
      let bytes;
      try {
        bytes = await inflateAtMost(fromBase64Url(fields.get('run')), kMaxRunBytes);
      } catch (e) {
        throw new Error('its data is damaged or cut short');
      }
      if (!bytes) throw new Error('its run is larger than any the page makes');
      const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
      if (endTick(text) > kMaxRunTicks) throw new Error(tooLong);
      files.push({ path: '/shared/run.txt', bytes });
      pageArgs.push('--input', '/shared/run.txt');
      shared = check;
    } catch (e) {
      showProblem(`This link's run can't be replayed: ${e.message || 'its data is damaged or cut short'}. ` +
                  'The game starts as usual.');
    }
  }
  // Once the program runs: the check comes as the link's refresh begins.
  function watchSharedRun() {
    if (shared) Module._quorvane_watch_tick(shared.tick);
  }
  // `machine` is "" when the replay's refresh had a key in before the check.
  function sharedRunChecked(tick, got, machine) {
    if (!shared || tick !== shared.tick) return;
    const want = shared.machine;
    const sameMachine = want === null || machine === want;
    quorvane.sharedCheck = { tick, want: shared.hash, got, wantMachine: want, gotMachine: machine,
                             same: got === shared.hash && sameMachine };
    const otherwise = '(another data set or version?).';
    if (got !== shared.hash) {
      showProblem(`The shared run did not replay as it was made: at refresh ${tick} the hash is ${got}, ` +
                  `not ${shared.hash} ${otherwise}`);
    } else if (!sameMachine) {
      showProblem(`The shared run did not replay as it was made: at refresh ${tick} the picture is the same, ` +
                  `but the machine hash is ${machine || 'not to be had'}, not ${want} ${otherwise}`);
    } else if (want === null) {
      flash(`The shared run replayed to the same picture: refresh ${tick}, hash ${got}, ` +
            'checked on its picture alone (the link keeps no machine hash)');
    } else {
      flash(`The shared run replayed exactly: refresh ${tick}, machine hash ${machine}`);
    }
    shared.done = true;
  }

  const replay = videoRun ? null : kept(kReplayKey, 'recording files');
  if (replay && !given('--input') && !location.hash.includes('run=')) {
    const name = Object.keys(replay)[0];
    files.push({ path: '/replay/' + name, bytes: replay[name] });
    pageArgs.push('--input', '/replay/' + name);
    sessionStorage.removeItem(kReplayKey);  // one replay; the next load plays again
  }

  // ---- Videos -----------------------------------------------------------------------
  // A video is made frame by frame, not filmed: a headless replay of a recording
  // (the session's own, which the page always keeps, or one the player picks)
  // runs flat out in a hidden copy of the page (index.html?video), the program
  // draws every refresh's picture as the desktop's --video does (quorvane_video)
  // and the browser's encoder (WebCodecs) makes H.264 in MP4 of it, or VP9 in
  // WebM where there is no H.264, timed at the VGA's 70.086 Hz; the file
  // downloads here. The session waits, paused, meanwhile.
  const kVideoKey = 'quorvane.video';  // the job for the copy: { name, data (base64), last }
  const kVideoWidth = 1280, kVideoHeight = 960;
  const kRefreshRate = 125875 / 1796;
  const kVideoBitrate = 12e6;
  const kKeyFrameInterval = 140;  // as the desktop's: about two seconds
  const kVideoFormats = [
    { codec: 'avc1.64002a', format: 'Mp4OutputFormat', extension: '.mp4', type: 'video/mp4' },  // High, level 4.2
    { codec: 'vp09.00.41.08', format: 'WebMOutputFormat', extension: '.webm', type: 'video/webm' },  // level 4.1
  ];
  let videoMaker = null;  // the hidden copy at work

  function makeVideo(job, what) {
    if (videoMaker) {
      flash('A video is already being made');
      return;
    }
    if (typeof VideoEncoder === 'undefined') {
      showProblem("This browser can't make videos: it has no WebCodecs video encoder.");
      return;
    }
    try {
      sessionStorage.setItem(kVideoKey, JSON.stringify(job));
    } catch (e) {
      showProblem(`The recording is too large to hand to the video (${e.message}).`);
      return;
    }
    // The session holds still while the copy runs: both share this tab's time.
    if (ready && !exited && !(pausedReasons & names.hold.key)) hold('key', true);
    const frame = document.createElement('iframe');
    frame.hidden = true;
    frame.title = 'The video being made';
    frame.src = location.pathname + '?video';
    videoMaker = { frame, what };
    videoNote = `Making the video of ${what}…`;
    showNote();
    document.body.appendChild(frame);
  }
  function videoMade(message) {
    if (message.progress !== undefined) {
      videoNote = `Making the video of ${videoMaker.what}: ${message.progress} refreshes`;
    } else {
      const made = message.video;
      quorvane.video = made ? { frames: made.frames, seconds: made.seconds, bytes: made.bytes.length, type: made.type }
                            : { failed: message.failed };
      if (made) {
        download(made.bytes, made.name, made.type);
      } else {
        showProblem("Can't make the video: " + message.failed);
      }
      videoMaker.frame.remove();
      videoMaker = null;
      // Said over the pause's note for a while; the session stays paused.
      videoNote = made ? `The video is saved: ${made.frames} refreshes, ${(made.frames / kRefreshRate).toFixed(1)} s` : '';
      setTimeout(() => {
        if (videoMaker) return;
        videoNote = '';
        showNote();
      }, 5000);
    }
    showNote();
  }
  window.addEventListener('message', (e) => {
    if (e.origin === location.origin && videoMaker && e.source === videoMaker.frame.contentWindow) videoMade(e.data);
  });
  const videoRecording = (bytes) => toBase64(bytes instanceof Uint8Array ? bytes : new TextEncoder().encode(bytes));
  button('video', () => {
    if (!ready) return;
    const recorded = quorvane.readFile(recordFile());
    if (recorded === null) {
      showProblem("Can't make a video: this session keeps no recording.");
      return;
    }
    // The run so far: the recording, then the time since its last key, to this refresh.
    const tick = quorvane.tick();
    const rest = tick - endTick(recorded);
    const text = recorded + (rest > 0 ? `wait ${rest}\n` : '');
    makeVideo({ name: 'session.txt', data: videoRecording(text), last: tick }, 'this session');
  });
  $('video-file').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (file) makeVideo({ name: file.name, data: videoRecording(new Uint8Array(await file.arrayBuffer())), last: -1 },
                        file.name);
  });
  button('pick-video', () => $('video-file').click());

  // The copy's side: the job in, the file out to the page that asked (or, for
  // a ?video page of its own, downloaded here). Each refresh's picture arrives
  // from the program (QuorvanePage.videoFrame), which waits while the encoder
  // is behind (QuorvanePage.videoBehind).
  const asker = window.parent !== window ? window.parent : null;
  let video = null;
  function videoTell(message) {
    if (asker) asker.postMessage(message, location.origin);
  }
  function videoFailed(why) {
    if (!video || video.failed) return;
    video.failed = why;
    quorvane.video = { failed: why };
    if (asker) videoTell({ failed: why });
    else showProblem("Can't make the video: " + why);
  }
  async function prepareVideo() {
    if (!videoRun) return true;
    let job = null;
    try {
      job = JSON.parse(sessionStorage.getItem(kVideoKey));
      sessionStorage.removeItem(kVideoKey);
    } catch (e) {
      // No job: only a ?video page with its own --input has something to show.
    }
    video = { frames: 0, adding: 0, added: Promise.resolve(), failed: null, last: -1, started: performance.now(),
              told: 0 };
    const fail = (why) => {
      videoFailed(why);
      if (!asker) finish(-1);
      return false;
    };
    if (job && typeof job.name === 'string' && typeof job.data === 'string' && !given('--input')) {
      const path = '/video/' + job.name.replace(/^.*[/\\]/, '');
      files.push({ path, bytes: fromBase64(job.data) });
      pageArgs.push('--input', path);
      video.last = Number.isSafeInteger(job.last) ? job.last : -1;
    } else if (!given('--input')) {
      return fail('there is no recording to make it of');
    }
    if (typeof VideoEncoder === 'undefined') return fail('this browser has no WebCodecs video encoder');
    let muxer;
    try {
      muxer = await import('./mediabunny.js');
    } catch (e) {
      return fail(`the page's muxer (mediabunny.js) could not be loaded (${e.message})`);
    }
    const config = { width: kVideoWidth, height: kVideoHeight, bitrate: kVideoBitrate, framerate: kRefreshRate,
                     latencyMode: 'quality' };
    let chosen = null;
    for (const f of kVideoFormats) {
      try {
        const answer = await VideoEncoder.isConfigSupported({ ...config, codec: f.codec });
        if (answer.supported) {
          chosen = f;
          break;
        }
      } catch (e) {
        // Not this one.
      }
    }
    if (!chosen) return fail('this browser can encode neither H.264 nor VP9');
    video.chosen = chosen;
    video.output = new muxer.Output({
      format: chosen.format === 'Mp4OutputFormat' ? new muxer.Mp4OutputFormat({ fastStart: 'in-memory' })
                                                  : new muxer.WebMOutputFormat(),
      target: new muxer.BufferTarget(),
    });
    video.source = new muxer.EncodedVideoPacketSource(chosen.codec.startsWith('avc') ? 'avc' : 'vp9');
    video.output.addVideoTrack(video.source, { frameRate: kRefreshRate });
    await video.output.start();
    video.encoder = new VideoEncoder({
      output: (chunk, meta) => {
        const packet = muxer.EncodedPacket.fromEncodedChunk(chunk);
        ++video.adding;
        video.added = video.added.then(() => video.source.add(packet, meta)).then(() => --video.adding,
                                                                                   (e) => videoFailed(e.message));
      },
      error: (e) => videoFailed(`the encoder stopped (${e.message})`),
    });
    video.encoder.configure({ ...config, codec: chosen.codec, ...(chosen.codec.startsWith('avc') ? { avc: { format: 'avc' } } : {}) });
    return true;
  }
  // The refresh's picture (width x height, bytes R, G, B, A at `pixels`) as the next frame.
  function videoFrame(heap8, pixels, width, height) {
    if (video.failed) return;
    const timestamp = Math.round((video.frames * 1e6) / kRefreshRate);
    const frame = new VideoFrame(new Uint8Array(heap8.buffer, pixels, width * height * 4),
                                 { format: 'RGBX', codedWidth: width, codedHeight: height, timestamp,
                                   duration: Math.round(((video.frames + 1) * 1e6) / kRefreshRate) - timestamp });
    try {
      video.encoder.encode(frame, { keyFrame: video.frames % kKeyFrameInterval === 0 });
    } catch (e) {
      videoFailed(`the encoder refused a frame (${e.message})`);
    } finally {
      frame.close();
    }
    ++video.frames;
    const now = performance.now();
    if (now - video.told > 500) {
      video.told = now;
      videoTell({ progress: video.frames });
      note.textContent = `Making the video: ${video.frames} refreshes`;
      note.hidden = false;
    }
  }
  // The end of the replay: 0 at its end or at the tick asked for, 3 where the
  // recording ran out and the game waited for a key; anything else has said why.
  async function finishVideo(code) {
    if (!video || video.failed) return;
    if (code !== 0 && code !== 3) {
      videoFailed(`the replay stopped with exit status ${code}` + (problemLines.length ? ': ' + problemLines.join(' ') : ''));
      return;
    }
    try {
      await video.encoder.flush();
      await video.added;
      if (video.failed) return;
      await video.output.finalize();
    } catch (e) {
      videoFailed(e.message);
      return;
    }
    const seconds = (performance.now() - video.started) / 1000;
    const made = { bytes: new Uint8Array(video.output.target.buffer), name: 'quorvane-video' + video.chosen.extension,
                   type: video.chosen.type, frames: video.frames, seconds };
    quorvane.video = { frames: made.frames, seconds, bytes: made.bytes.length, type: made.type };
    if (asker) {
      videoTell({ video: made });
    } else {
      download(made.bytes, made.name, made.type);
      note.textContent = `The video is saved: ${made.frames} refreshes`;
      note.hidden = false;
    }
  }

  // ---- Starting the program -------------------------------------------------------
  const kPacked = ['demo.txt'];  // packed with the page (quorvane.data)
  // --input names a file packed with the page (demo.txt) or one beside the page.
  // Answers false, with the reason on the page, when it can't be had.
  const kFetchSeconds = 10;
  async function fetchInput() {
    const input = optionValue('--input');
    if (!input || !input.value || input.value.startsWith('/') || kPacked.includes(input.value)) return true;
    let url;
    try {
      url = new URL(input.value, location.href);
    } catch (e) {
      pageFailed(`--input ${input.value}: not a file name or address the page can fetch`);
      return false;
    }
    if (url.origin !== location.origin) {
      pageFailed(`--input ${input.value}: the page reads recordings only from its own site (${location.origin})`);
      return false;
    }
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), kFetchSeconds * 1000);
    try {
      const response = await fetch(url, { signal: abort.signal });
      if (!response.ok) {
        pageFailed(`--input ${input.value}: the server answered ${response.status} ${response.statusText}`.trim());
        return false;
      }
      const path = '/fetched/' + input.value.replace(/^.*\//, '');
      files.push({ path, bytes: new Uint8Array(await response.arrayBuffer()) });
      setOption(input, '--input', path);
      return true;
    } catch (e) {
      pageFailed(abort.signal.aborted ? `--input ${input.value}: no answer from the server within ${kFetchSeconds} s`
                                      : `--input ${input.value}: could not be fetched (${e.message})`);
      return false;
    } finally {
      clearTimeout(timer);
    }
  }

  // The program's lines go to the console a batch at a time, at the next turn
  // of the event loop: a console call a line costs a run while the developer
  // tools (or a test's browser) watch the console. In the order written, the
  // lines of each stream in a row as one message.
  const echoes = [];  // [console method, line]
  let echoDue = false;
  function echoOutput() {
    echoDue = false;
    for (let i = 0; i < echoes.length;) {
      let j = i;
      while (j < echoes.length && echoes[j][0] === echoes[i][0]) ++j;
      console[echoes[i][0]](echoes.slice(i, j).map((e) => e[1]).join('\n'));
      i = j;
    }
    echoes.length = 0;
  }
  function echo(method, text) {
    echoes.push([method, text]);
    if (!echoDue) {
      echoDue = true;
      setTimeout(echoOutput, 0);
    }
  }

  window.Module = {
    arguments: args,
    print: (text) => {
      output.push(text);
      echo('log', text);
    },
    printErr: (text) => {
      output.push(text);
      echo('warn', text);
      // Until the program starts, every line is the runtime's own on its way to
      // loading it (a fallback it takes, a compile it gives up), and "Aborted(…)"
      // follows onAbort: they stay in the console. What failed is said by the
      // page's own handlers, in the player's terms, in whatever order they come.
      if (!ready || /^Aborted\(/.test(text)) return;
      // Headless, the end of the input is the ordinary end of a replay.
      if (headless && /^input ended at tick /.test(text)) return;
      // The desktop's advice (--data-dir) means nothing here: the page's own way out is said instead.
      const missing = /^quorvane: can't read (.*) in \/own-data;/.exec(text);
      if (missing) {
        showProblem(`Your own data files lack ${missing[1]}. The game needs ${kDataFiles.join(', ')}; ` +
                    'choose them again, or go back to the free data set.');
        return;
      }
      showProblem(text);
    },
    preRun: [() => {
      for (const f of files) {
        FS.mkdirTree(f.path.replace(/\/[^/]*$/, ''));
        FS.writeFile(f.path, f.bytes);
      }
    }],
    onRuntimeInitialized: () => {
      names = readNames();
      ready = true;
      if (video && !video.failed && !Module._quorvane_video(kVideoWidth, kVideoHeight, video.last)) {
        videoFailed('the program refused the video size');
      }
      watchSharedRun();
      showNote();
      if (!headless) {
        const frame = () => {
          if (exited) return;
          Module._quorvane_frame();
          pollPads();
          nameScreen();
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
      echoOutput();  // what the program said before it stopped comes first
      console.error('quorvane: stopped: ' + what);
      pageFailed(ready ? 'The game stopped: ' + what : "The game's code (quorvane.wasm) could not be loaded" + kPageFileAdvice);
    },
  };

  // The page's own files: a missing or damaged one is said so, and a load that
  // takes too long says it is still under way instead of "Loading…" for ever.
  // The data set is fetched here, beside the code, and handed to the runtime
  // whole: its loader would take a cut-short file as it came.
  const kPageFileAdvice = '; reload the page, or ask its host to publish the whole build.';
  let dataPackage = null;
  const dataFetched = fetch('quorvane.data').then(async (response) => {
    if (!response.ok) throw new Error(`the server answered ${response.status} ${response.statusText}`.trim());
    dataPackage = await response.arrayBuffer();
  });
  dataFetched.catch(() => {});  // said once the program would start, not as a stray rejection
  Module.getPreloadedPackage = (name, size) => {
    const bytes = dataPackage;
    dataPackage = null;
    if (bytes && bytes.byteLength !== size) {
      pageFailed(`The game's data (quorvane.data) could not be loaded: it holds ${bytes.byteLength} of its ` +
                 `${size} bytes` + kPageFileAdvice);
      throw new Error('quorvane.data: cut short');
    }
    return bytes;
  };
  const kSlowSeconds = 20;
  setTimeout(() => {
    if (ready || exited) return;
    slow = true;
    showNote();
    showProblem(`The game's files have not all arrived after ${kSlowSeconds} s; the connection may be slow ` +
                'or the files missing on the server.');
  }, kSlowSeconds * 1000);
  window.addEventListener('error', (e) => {
    if (ready || exited) return;
    // A program that the browser could not run (a damaged file, cut short).
    if (/quorvane\.js$/.test(e.filename || '')) {
      pageFailed(`The game's program (quorvane.js) could not be loaded (${e.message})` + kPageFileAdvice);
    } else if (/quorvane\.data|NetworkError/.test(String(e.message))) {
      // The data package's loader reports a failed download by throwing.
      pageFailed("The game's data (quorvane.data) could not be loaded: " + e.message);
    }
  });

  // ---- A new version: the browser looks for a new service worker as the page
  // loads, and a new one takes over at once with the new build's files in its
  // cache, while this page goes on with the files it loaded. The player is told,
  // and a reload shows the new version. A first visit (no worker yet) says nothing.
  function watchForUpdates() {
    if (!navigator.serviceWorker.controller) return;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (videoRun) return;
      $('update').hidden = false;
    });
    $('reload').addEventListener('click', () => location.reload());
  }

  // After one visit the page plays offline: its service worker keeps every
  // file. Only over HTTP(S); a page from the disk can't load its program anyway.
  if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('quorvane: no offline copy: ' + e.message));
    watchForUpdates();
  }

  showNote();
  if (!videoRun) stage.focus();  // a hidden copy never takes the keyboard from the page
  // The command line once the page's own options are known (a shared run's is).
  sharedRun().then(() => {
    return prepareVideo();
  }).then((prepared) => {
    if (!prepared) return false;
    args.push(...pageArgs, ...userArgs);
    return fetchInput();
  }).then(async (fetched) => {
    if (!fetched) return;
    try {
      await dataFetched;
    } catch (e) {
      pageFailed(`The game's data (quorvane.data) could not be loaded: ${e.message}` + kPageFileAdvice);
      return;
    }
    const script = document.createElement('script');
    script.src = 'quorvane.js';
    script.onerror = () => pageFailed("The game's program (quorvane.js) could not be loaded" + kPageFileAdvice);
    document.body.appendChild(script);
  });
})();
