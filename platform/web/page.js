// The page around the program (index.html): it fetches the two pictures
// beside it, starts the WebAssembly program and gives it the PC's screen
// and keyboard, as the `ecc16Host` of platform/web/browser.h.
//
// - Text mode is real text in #text-screen (Ecc16TextScreen), redrawn once
//   a browser frame at most, with the cursor after the last character.
//   The rows that left it can be seen again: the wheel, a finger drawn
//   down the screen or PageUp (PageDown back) move the 25 lines over the
//   history, and the bar says where they are; any key that the program
//   would get, or a click on the screen, returns to the live screen and
//   is taken by that. While the text screen shows, PageUp and PageDown
//   never reach the program.
// - Mode 13h is a 320x200 canvas in the PC's screen area (#screen, between
//   the header and the bar), at the 4:3 shape, enlarged by whole steps of
//   320x240 device pixels where the area allows it, drawn sharp
//   (image-rendering: pixelated), centred; fitted again when the area
//   changes. The program works out its size (ecc16_canvas_size). Each
//   frame puts only the rows that changed. The button and F11 switch full
//   screen, which leaves out the header.
// - A key pressed on the page is a key for the program; a held key counts
//   once but in the line editor, keys with Ctrl or Meta stay the browser's
//   (copying the text); F11 and Alt+Enter switch full screen. A tap or a
//   click on the screen is a key at a key wait; while the line is typed it
//   gives the focus to a hidden input (#line-input), so that a phone shows
//   its keyboard; what is typed there (an IME's words, a paste) reaches the
//   program a character a key, as pasted text does, as much of it as the
//   program can take (ecc16KeysOfText). Keys pressed while a run loads
//   are kept for it.
// - The status line (#status) and the page's title say what the program
//   waits for, as the native window's title does; #status-en says it in
//   English.
// - At the end, a panel on the screen (#end) says in both languages what
//   can be done: "Recommencer" (#restart, or Enter) runs the program again;
//   a picture dropped replaces hubble.pcx.
// - A PCX dropped on the page replaces hubble.pcx: in the run under way if
//   the program has not opened it yet, else in a new run started at once.
//   A folder, a file too large or one the browser cannot read is refused
//   with a message on the bar (#picture, in English #picture-en).
// - window.ecc16Page tells the tests what the program is doing, run by run.
// It leaves out sound beyond the bell, and the DAC's read port.
(function () {
  if (typeof document === 'undefined') return;

  const KEY_NONE = 0xffffffff;
  const KEY_ENTER = 0x0d;
  const KEY_BACKSPACE = 0x08;
  const KEY_NO_CHARACTER = 0x110000;
  const KEY_REPEATED = 0x80000000;
  const NAMED_KEYS = { Enter: KEY_ENTER, Backspace: KEY_BACKSPACE, Tab: 0x09, Escape: 0x1b };
  const NOT_KEYS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock',
    'ScrollLock', 'Fn', 'OS', 'Dead', 'Compose', 'Process', 'Unidentified']);
  // What the program waits for, as NextStep's values (platform/pc/next_step.h).
  const STEPS = ['runs', 'line'];  // then 'key'
  const HISTORY_KEYS = { PageUp: -1, PageDown: 1 };  // in screens, less a row
  const PICTURE_NAMES = ['hubble.pcx', 'splash.pcx'];
  // A 320x200 PCX of 256 colours takes at most 129 KB: a file past this is
  // no such picture, and is refused before it is read.
  const MOST_PICTURE_BYTES = 16 * 1024 * 1024;

  const screenArea = document.getElementById('screen');
  const textElement = document.getElementById('text-screen');
  const canvas = document.getElementById('graphics-screen');
  const lineInput = document.getElementById('line-input');
  const status = document.getElementById('status');
  const statusInEnglish = document.getElementById('status-en');
  const historyNote = document.getElementById('history');
  const historyNoteInEnglish = document.getElementById('history-en');
  const endPanel = document.getElementById('end');
  const pictureNote = document.getElementById('picture');
  const pictureNoteInEnglish = document.getElementById('picture-en');
  const restartButton = document.getElementById('restart');
  // Drawn through an OffscreenCanvas where the browser has one: its frames
  // go to the compositor with only the rows drawn as damage, without the
  // page's own rendering steps.
  const surface = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
  const context = surface.getContext('2d', { alpha: false });
  const frame = new ImageData(canvas.width, canvas.height);

  // What the run under way has done; set afresh at each run's start.
  // pixels() gives the canvas's 320x200 RGBA pixels, waitingKeys() the
  // keys the program has not taken yet.
  const page = {
    run: 0,
    pixels: () => context.getImageData(0, 0, frame.width, frame.height).data,
    waitingKeys: () => (run ? run.keys.slice() : []),
  };
  window.ecc16Page = page;
  function resetPage() {
    Object.assign(page, {
      state: 'loading',   // loading, running, ended
      step: null,         // what the program waits for: runs, line or key
      status: null,       // the program's return code once ended
      graphics: false,
      rowsBack: 0,        // how far above the live text screen the page shows
      waitingForInput: false, // the program waits for a key (in slices or not)
      waits: 0,           // how many times it has begun to wait for a key
      frames: [],         // [performance.now(), modelled ms] of each frame shown
      reportShownAt: null, // performance.now() when the first text arrived
      keyWaits: [],       // performance.now() of each wait that began in mode 13h
      errors: '',         // what the program wrote to standard error
    });
  }

  // The run under way: its keys, pictures and text screen. A run replaced
  // by a new one gets nothing more from the page, and its waits never end.
  let run = null;
  let redrawQueued = false;
  // The picture dropped last, hubble.pcx from then on: { name, bytes }.
  let droppedPicture = null;
  const never = new Promise(() => {});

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

  function notePicture(french, english) {
    pictureNote.textContent = french;
    pictureNoteInEnglish.textContent = english;
  }

  function setStatus(french, english) {
    status.textContent = french;
    statusInEnglish.textContent = english;
  }

  // The bar's word on the history: where the lines shown are in it, or how
  // to see it, once rows have left the text screen.
  function sayHistory() {
    const screen = run && run.screen;
    const rows = screen && !page.graphics ? screen.historyRows : 0;
    let french = '';
    let english = '';
    if (page.rowsBack > 0) {
      const first = rows - page.rowsBack + 1;
      const last = first + Ecc16TextScreen.ROWS - 1;
      const total = rows + Ecc16TextScreen.ROWS;
      french = `Historique : lignes ${first} à ${last} sur ${total} ; une touche revient à l'écran.`;
      english = `History: lines ${first} to ${last} of ${total}; a key returns to the live screen.`;
    } else if (rows > 0) {
      french = `Molette, glisser ou Page préc. : revoir les ${rows} lignes parties en haut.`;
      english = `Wheel, swipe or Page Up: scroll back over the ${rows} lines that left the top.`;
    }
    historyNote.textContent = french;
    historyNoteInEnglish.textContent = english;
    textElement.classList.toggle('history', page.rowsBack > 0);
    endPanel.classList.toggle('behind', page.rowsBack > 0);
  }

  // Moves the lines shown by `rows` (up when negative) over the history,
  // the live screen at the bottom.
  function scrollHistory(rows) {
    const screen = run && run.screen;
    if (!screen || page.graphics) return;
    const back = Math.min(Math.max(page.rowsBack - Math.trunc(rows), 0), screen.historyRows);
    if (back === page.rowsBack) return;
    page.rowsBack = back;
    sayHistory();
    queueRedraw();
  }

  function redrawText() {
    redrawQueued = false;
    const screen = run && run.screen;
    if (!screen) {
      textElement.replaceChildren();
      return;
    }
    if (page.rowsBack > 0) {
      textElement.replaceChildren(screen.linesBack(page.rowsBack).join('\n'));
      return;
    }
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
    if (!run || !run.module) return;
    const ratio = window.devicePixelRatio || 1;
    const size = run.module._ecc16_canvas_size(Math.floor(screenArea.clientWidth * ratio),
      Math.floor(screenArea.clientHeight * ratio));
    canvas.style.width = `${(size >>> 16) / ratio}px`;
    canvas.style.height = `${(size & 0xffff) / ratio}px`;
  }

  function showGraphics(on) {
    page.graphics = on;
    page.rowsBack = 0;
    sayHistory();
    document.body.classList.toggle('graphics', on);
    if (on) fitCanvas();
    else queueRedraw();
  }

  function wake() {
    if (!run || !run.wakeUp) return;
    const resolve = run.wakeUp;
    run.wakeUp = null;
    resolve();
  }

  // A key for the program, kept while its run loads.
  function pressKey(key) {
    if (page.state === 'ended') return;
    run.keys.push(key);
    wake();
  }

  // Text typed other than by key presses (an IME, a paste), as much of it
  // as the program can take; kept whole while the run loads, until the
  // program says how much that is. Dropping the rest rings the bell once.
  function typeText(text) {
    if (page.state === 'ended' || text === '') return;
    scrollHistory(page.rowsBack);
    if (!run.module) {
      run.keys.push(text);
      return;
    }
    const lineRoom = run.lineTyped ? 0 : run.module._ecc16_line_characters();
    const kept = ecc16KeysOfText(text, lineRoom, run.module._ecc16_type_ahead_keys());
    if (kept.dropped) ringBell();
    for (const key of kept.keys) run.keys.push(key);
    wake();
  }

  // Keys that the history takes rather than the program: PageUp and
  // PageDown while the text screen shows; any key for the program while
  // the history shows, which returns to the live screen.
  function takenByHistory(event) {
    if (page.graphics || !run || !run.screen) return false;
    if (event.key in HISTORY_KEYS && !event.ctrlKey && !event.metaKey && !event.altKey) {
      scrollHistory(HISTORY_KEYS[event.key] * (Ecc16TextScreen.ROWS - 1));
      return true;
    }
    if (page.rowsBack === 0 || keyFor(event) === null) return false;
    scrollHistory(page.rowsBack);
    return true;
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
    // The page's buttons take Enter and Space as buttons do.
    if (event.target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' ')) return;
    if (takenByHistory(event)) {
      event.preventDefault();
      return;
    }
    if (page.state === 'ended' && event.key === 'Enter') {
      event.preventDefault();
      if (!event.repeat) start();
      return;
    }
    const key = keyFor(event);
    if (key === null) return;
    event.preventDefault();
    // A key held from before the run is no key for it.
    if (event.repeat && page.state === 'loading') return;
    pressKey(event.repeat ? (key | KEY_REPEATED) >>> 0 : key);
  });
  document.addEventListener('paste', (event) => {
    if (page.state === 'ended') return;
    event.preventDefault();
    typeText(event.clipboardData.getData('text/plain'));
  });

  // The wheel and a finger drawn over the screen move over the history, a
  // row for each line's height, the text following the finger.
  const rowPixels = () => parseFloat(getComputedStyle(textElement).fontSize);
  let wheelRows = 0;
  screenArea.addEventListener('wheel', (event) => {
    if (event.ctrlKey || page.graphics) return;
    const row = rowPixels();
    const pixels = { [WheelEvent.DOM_DELTA_PIXEL]: 1, [WheelEvent.DOM_DELTA_LINE]: row,
      [WheelEvent.DOM_DELTA_PAGE]: row * (Ecc16TextScreen.ROWS - 1) };
    wheelRows += (event.deltaY * pixels[event.deltaMode]) / row;
    const rows = Math.trunc(wheelRows);
    wheelRows -= rows;
    event.preventDefault();
    scrollHistory(rows);
  }, { passive: false });
  let touchY = null;
  screenArea.addEventListener('touchstart', (event) => {
    touchY = event.touches.length === 1 ? event.touches[0].clientY : null;
  });
  screenArea.addEventListener('touchmove', (event) => {
    if (touchY === null || event.touches.length !== 1 || page.graphics) return;
    event.preventDefault();
    const row = rowPixels();
    const rows = Math.trunc((touchY - event.touches[0].clientY) / row);
    touchY -= rows * row;
    scrollHistory(rows);
  }, { passive: false });

  // The hidden input keeps one blank before its caret, so that a phone's
  // keyboard always has something for Backspace to delete; what is typed
  // there never stays.
  function emptyLineInput() {
    lineInput.value = ' ';
    lineInput.setSelectionRange(1, 1);
  }
  lineInput.addEventListener('beforeinput', (event) => {
    if (event.inputType === 'insertCompositionText' || event.isComposing) return;  // taken at its end
    event.preventDefault();
    scrollHistory(page.rowsBack);
    if (event.inputType === 'deleteContentBackward') pressKey(KEY_BACKSPACE);
    else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') pressKey(KEY_ENTER);
    else if (event.inputType.startsWith('insert'))
      typeText(event.data || (event.dataTransfer ? event.dataTransfer.getData('text/plain') : ''));
  });
  lineInput.addEventListener('compositionend', (event) => {
    typeText(event.data || '');
    emptyLineInput();
  });
  lineInput.addEventListener('focus', emptyLineInput);
  emptyLineInput();

  // A tap or click on the screen is a key at a key wait; while the line is
  // typed it brings up a phone's keyboard, unless it ends a selection of
  // the text, left to be copied.
  screenArea.addEventListener('click', (event) => {
    if (endPanel.contains(event.target)) return;
    const selection = document.getSelection();
    if (page.rowsBack > 0) {
      if (!(selection && !selection.isCollapsed)) scrollHistory(page.rowsBack);
      return;
    }
    if (page.state !== 'running') return;
    if (page.step === 'key') {
      pressKey(KEY_NO_CHARACTER);
      return;
    }
    if (page.step === 'line' && !(selection && !selection.isCollapsed)) lineInput.focus({ preventScroll: true });
  });

  document.getElementById('full-screen').addEventListener('click', (event) => {
    event.currentTarget.blur();
    toggleFullScreen();
  });
  restartButton.addEventListener('click', () => start());
  new ResizeObserver(fitCanvas).observe(screenArea);

  function makeHost(thisRun) {
    const live = () => thisRun === run;
    const host = {
      pipedInput: () => false,
      takeInput() {
        if (!live() || thisRun.keys.length === 0) return KEY_NONE;
        page.waitingForInput = false;
        return thisRun.keys.shift();
      },
      waitForInput(timeoutMs) {
        if (!live()) return never;
        if (thisRun.keys.length > 0) return Promise.resolve();
        if (!page.waitingForInput) {
          page.waitingForInput = true;
          page.waits += 1;
          if (page.graphics) page.keyWaits.push(performance.now());
        }
        return new Promise((resolve) => {
          thisRun.wakeUp = resolve;
          if (timeoutMs >= 0) setTimeout(wake, timeoutMs);
        });
      },
      abandoned: () => !live(),
      writeConsole(bytes) {
        if (!live()) return;
        if (page.reportShownAt === null) page.reportShownAt = performance.now();
        keepHistoryInView(() => thisRun.screen.write(bytes));
      },
      writeError(bytes) {
        if (!live()) return;
        page.errors += String.fromCharCode(...bytes);
        host.writeConsole(bytes);
      },
      clearText() {
        if (!live()) return;
        keepHistoryInView(() => thisRun.screen.clear());
      },
      hasDisplay: () => true,
      showGraphics(on) {
        if (live()) showGraphics(on);
      },
      showFrame(rgba, modelMs, firstRow, rows) {
        if (!live()) return;
        if (rows > 0) {
          frame.data.set(rgba, firstRow * frame.width * 4);
          context.putImageData(frame, 0, 0, 0, firstRow, frame.width, rows);
        }
        page.frames.push([performance.now(), modelMs]);
      },
      fileSize(name) {
        if (!live()) return -1;
        if (name === 'hubble.pcx') thisRun.hubbleOpened = true;
        return name in thisRun.files ? thisRun.files[name].length : -1;
      },
      readFile(name, offset, place) {
        if (live()) place.set(thisRun.files[name].subarray(offset, offset + place.length));
      },
      nextStep(step, title, english) {
        if (!live()) return;
        if (page.step === 'line') thisRun.lineTyped = true;
        page.step = STEPS[step] || 'key';
        setStatus(title, english);
        document.title = title;
        if (page.step !== 'line' && document.activeElement === lineInput) lineInput.blur();
      },
      ended(code) {
        if (!live()) return;
        document.title = 'ecc16';
        page.state = 'ended';
        page.status = code;
        page.step = null;
        setStatus(code === 0 ? 'Fin du programme.' : `Fin du programme (code ${code}).`,
          code === 0 ? 'The program has ended.' : `The program has ended (status ${code}).`);
        endPanel.hidden = false;
        restartButton.focus({ preventScroll: true });
        queueRedraw();
      },
    };
    return host;
  }

  async function fetchPicture(name) {
    try {
      const response = await fetch(name, { cache: 'no-cache' });
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch (error) {
      return null;
    }
  }

  // Output that scrolls rows off the screen, or clears it, leaves the
  // history where it was seen, if it is.
  function keepHistoryInView(write) {
    const rows = run.screen.historyRows;
    write();
    if (page.rowsBack > 0) page.rowsBack = Math.min(page.rowsBack + run.screen.historyRows - rows, run.screen.historyRows);
    sayHistory();
    queueRedraw();
  }

  // Runs the program from its start, the run under way given up. Keys
  // pressed meanwhile wait for it.
  async function start() {
    const thisRun = {
      keys: [], files: {}, wakeUp: null, screen: null, module: null, hubbleOpened: false, lineTyped: false,
    };
    run = thisRun;
    page.run += 1;
    resetPage();
    setStatus('', '');
    document.title = 'ecc16';
    endPanel.hidden = true;
    if (endPanel.contains(document.activeElement)) document.activeElement.blur();
    showGraphics(false);
    for (const name of PICTURE_NAMES) {
      const fetched = await fetchPicture(name);
      if (thisRun !== run) return;
      const bytes = name === 'hubble.pcx' && droppedPicture ? droppedPicture.bytes : fetched;
      if (bytes) thisRun.files[name] = bytes;
    }
    const module = {
      ecc16Host: makeHost(thisRun),
      onRuntimeInitialized() {
        if (thisRun !== run) return;
        thisRun.module = module;
        thisRun.screen = new Ecc16TextScreen((byte) => module._ecc16_cp437_glyph(byte), ringBell);
        page.state = 'running';
        // Text pasted while the run loaded, now that the program says how
        // much it takes, in its place among the keys.
        const waiting = thisRun.keys;
        thisRun.keys = [];
        for (const key of waiting) {
          if (typeof key === 'string') typeText(key);
          else thisRun.keys.push(key);
        }
        sayHistory();
        queueRedraw();
      },
      onAbort(reason) {
        if (thisRun !== run) return;
        page.state = 'ended';
        setStatus(`Erreur : ${reason}`, `Error: ${reason}`);
      },
    };
    createEcc16(module);
  }

  // The first file dropped: refused with a message, or hubble.pcx from then
  // on. A folder's entry can only be asked during the drop itself.
  async function takeDroppedFile(file, isFolder) {
    if (isFolder) {
      notePicture(`${file.name} : un dossier, pas une image PCX.`, `${file.name}: a folder, not a PCX picture.`);
      return;
    }
    if (file.size > MOST_PICTURE_BYTES) {
      const megabytes = Math.round(file.size / (1024 * 1024));
      notePicture(`${file.name} : trop grand pour une image PCX de 320x200 (${megabytes} Mo).`,
        `${file.name}: too large for a 320x200 PCX picture (${megabytes} MB).`);
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      notePicture(`Impossible de lire ${file.name}.`, `${file.name} cannot be read.`);
      return;
    }
    droppedPicture = { name: file.name, bytes };
    notePicture(`Image : ${file.name} a la place de hubble.pcx.`, `Picture: ${file.name} in place of hubble.pcx.`);
    if (page.state === 'ended' || run.hubbleOpened) start();
    else run.files['hubble.pcx'] = bytes;
  }

  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    const file = event.dataTransfer.files[0];
    if (!file) return;
    const item = event.dataTransfer.items[0];
    const entry = item && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
    takeDroppedFile(file, Boolean(entry && entry.isDirectory));
  });

  start();
})();
