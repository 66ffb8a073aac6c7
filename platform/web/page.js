// The page around the program (index.html): it fetches the two pictures
// beside it, starts the WebAssembly program and gives it the PC's screen
// and keyboard, as the `ecc16Host` of platform/web/browser.h.
//
// - Text mode is real text in #text-screen (Ecc16TextScreen), redrawn once
//   a browser frame at most, with the cursor after the last character.
// - Mode 13h is a 320x200 canvas shown alone, at the 4:3 shape, enlarged by
//   whole steps of 320x240 device pixels where the window allows it, drawn
//   sharp (image-rendering: pixelated), centred on the black page; fitted
//   again on resize. The button and F11 switch full screen.
// - A key pressed on the page is a key for the program; a held key counts
//   once but in the line editor, keys with Ctrl or Meta stay the browser's
//   (copying the text); F11 and Alt+Enter switch full screen.
// - A PCX dropped on the page replaces hubble.pcx (and starts a new run once
//   the last has ended).
// - window.ecc16Page tells the tests what the program is doing.
// It leaves out sound beyond the bell, and the DAC's read port.
(function () {
  if (typeof document === 'undefined') return;

  const KEY_NONE = 0xffffffff;
  const KEY_NO_CHARACTER = 0x110000;
  const KEY_REPEATED = 0x80000000;
  const NAMED_KEYS = { Enter: 0x0d, Backspace: 0x08, Tab: 0x09, Escape: 0x1b };
  const NOT_KEYS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock',
    'ScrollLock', 'Fn', 'OS', 'Dead', 'Compose', 'Process', 'Unidentified']);

  const textElement = document.getElementById('text-screen');
  const canvas = document.getElementById('graphics-screen');
  const status = document.getElementById('status');
  const context = canvas.getContext('2d', { alpha: false });
  const frame = context.createImageData(320, 200);

  const page = {
    state: 'loading',   // loading, running, ended
    status: null,       // the program's return code once ended
    graphics: false,
    waitingForInput: false, // the program waits for a key (in slices or not)
    waits: 0,           // how many times it has begun to wait for a key
    frames: [],         // [performance.now(), modelled ms] of each frame shown
    reportShownAt: null, // performance.now() when the first text arrived
    keyWaits: [],       // performance.now() of each wait that began in mode 13h
    errors: '',         // what the program wrote to standard error
    run: 0,
  };
  window.ecc16Page = page;

  let screen = null;
  let redrawQueued = false;
  let keys = [];
  let wakeUp = null;
  let files = {};

  function ringBell() {
    try {
      const audio = ringBell.audio || (ringBell.audio = new AudioContext());
      const tone = audio.createOscillator();
      const volume = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 896;
      volume.gain.value = 0.05;
      tone.connect(volume).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.15);
    } catch (error) {
      // No sound here: the bell stays silent.
    }
  }

  function redrawText() {
    redrawQueued = false;
    if (!screen) return;
    const lines = screen.lines();
    const before = lines.slice(0, screen.row).join('\n') + (screen.row > 0 ? '\n' : '');
    const line = lines[screen.row];
    const after = lines.slice(screen.row + 1).map((rest) => `\n${rest}`).join('');
    const cursor = document.createElement('span');
    cursor.className = 'cursor';
    cursor.textContent = line[screen.column];
    textElement.replaceChildren(before + line.slice(0, screen.column), cursor,
      line.slice(screen.column + 1) + after);
  }

  function queueRedraw() {
    if (redrawQueued) return;
    redrawQueued = true;
    requestAnimationFrame(redrawText);
  }

  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const roomWidth = window.innerWidth * ratio;
    const roomHeight = window.innerHeight * ratio;
    let steps = Math.floor(Math.min(roomWidth / 320, roomHeight / 240));
    let width = 320 * steps;
    let height = 240 * steps;
    if (steps < 1) {
      const scale = Math.min(roomWidth / 320, roomHeight / 240);
      width = 320 * scale;
      height = 240 * scale;
    }
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${height / ratio}px`;
  }

  function showGraphics(on) {
    page.graphics = on;
    document.body.classList.toggle('graphics', on);
    if (on) fitCanvas();
    else queueRedraw();
  }

  function wake() {
    if (!wakeUp) return;
    const resolve = wakeUp;
    wakeUp = null;
    resolve();
  }

  function keyFor(event) {
    if (NOT_KEYS.has(event.key)) return null;
    if ((event.ctrlKey || event.metaKey) && !event.getModifierState('AltGraph')) return null;
    if (event.key in NAMED_KEYS) return NAMED_KEYS[event.key];
    if ([...event.key].length === 1) return event.key.codePointAt(0);
    return KEY_NO_CHARACTER;
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  document.addEventListener('keydown', (event) => {
    if (event.key === 'F11' || (event.key === 'Enter' && event.altKey)) {
      event.preventDefault();
      toggleFullScreen();
      return;
    }
    const key = keyFor(event);
    if (key === null) return;
    event.preventDefault();
    if (page.state !== 'running') return;
    keys.push(event.repeat ? (key | KEY_REPEATED) >>> 0 : key);
    wake();
  });
  document.getElementById('full-screen').addEventListener('click', (event) => {
    event.currentTarget.blur();
    toggleFullScreen();
  });
  window.addEventListener('resize', fitCanvas);

  const host = {
    pipedInput: () => false,
    takeInput() {
      if (keys.length === 0) return KEY_NONE;
      page.waitingForInput = false;
      return keys.shift();
    },
    waitForInput(timeoutMs) {
      if (keys.length > 0) return Promise.resolve();
      if (!page.waitingForInput) {
        page.waitingForInput = true;
        page.waits += 1;
        if (page.graphics) page.keyWaits.push(performance.now());
      }
      return new Promise((resolve) => {
        wakeUp = resolve;
        if (timeoutMs >= 0) setTimeout(wake, timeoutMs);
      });
    },
    writeConsole(bytes) {
      if (page.reportShownAt === null) page.reportShownAt = performance.now();
      screen.write(bytes);
      queueRedraw();
    },
    writeError(bytes) {
      page.errors += String.fromCharCode(...bytes);
      host.writeConsole(bytes);
    },
    clearText() {
      screen.clear();
      queueRedraw();
    },
    hasDisplay: () => true,
    showGraphics,
    showFrame(rgba, modelMs) {
      frame.data.set(rgba);
      context.putImageData(frame, 0, 0);
      page.frames.push([performance.now(), modelMs]);
    },
    fileSize: (name) => (name in files ? files[name].length : -1),
    readFile(name, offset, place) {
      place.set(files[name].subarray(offset, offset + place.length));
    },
    ended(code) {
      page.state = 'ended';
      page.status = code;
      status.textContent = code === 0 ? 'Fin du programme.' : `Fin du programme (code ${code}).`;
      status.textContent += ' Deposez une image PCX de 320x200 pour la montrer a la place de hubble.pcx.';
      queueRedraw();
    },
  };

  async function fetchPicture(name) {
    try {
      const response = await fetch(name, { cache: 'no-cache' });
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch (error) {
      return null;
    }
  }

  // The pictures of the run: those beside the page, hubble.pcx replaced by
  // the one dropped last.
  let droppedPicture = null;

  async function start() {
    page.state = 'loading';
    page.run += 1;
    keys = [];
    files = {};
    for (const name of ['hubble.pcx', 'splash.pcx']) {
      const bytes = name === 'hubble.pcx' && droppedPicture ? droppedPicture : await fetchPicture(name);
      if (bytes) files[name] = bytes;
    }
    const module = {
      ecc16Host: host,
      onRuntimeInitialized() {
        screen = new Ecc16TextScreen((byte) => module._ecc16_cp437_glyph(byte), ringBell);
        page.state = 'running';
        queueRedraw();
      },
      onAbort(reason) {
        page.state = 'ended';
        status.textContent = `Erreur: ${reason}`;
      },
    };
    createEcc16(module);
  }

  // A picture dropped on the page is hubble.pcx from then on: for this run
  // if the program has not read it yet, else for the next, which starts at
  // once when this one has ended.
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    const file = event.dataTransfer.files[0];
    if (!file) return;
    droppedPicture = new Uint8Array(await file.arrayBuffer());
    status.textContent = `hubble.pcx: ${file.name}`;
    if (page.state === 'ended') start();
    else files['hubble.pcx'] = droppedPicture;
  });

  start();
})();
