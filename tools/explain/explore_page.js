// The page explore.html: it hands its fields to the explorer's model (the
// WebAssembly module, page_module.cpp) at every change and draws the table
// the model gives. Nothing of the code is computed here: the bits, the
// syndromes, the table's patterns, the decoded words and the outcomes all
// come from the model.
// - Each received bit is a toggle button: a click (or Space) flips that bit
//   by hand, on top of the noise, and the row is decoded again at once.
//   The bits of the table take one Tab stop; the arrow keys move among
//   them (Home and End to a row's ends).
// - The row in focus (hovered, clicked or holding the keyboard's focus)
//   marks the generator rows its data byte adds and the checks that failed.
// - window.ecc16Explorer tells the tests when the page is drawn.
(function () {
  if (typeof document === 'undefined') return;

  const field = (name) => document.getElementById(`explore-${name}`);
  const textInput = field('text');
  const noiseSelect = field('noise');
  const flipsInput = field('flips');
  const probabilityInput = field('p');
  const seedInput = field('seed');
  const sendButton = field('send');
  const clearButton = field('clear');
  const message = field('message');
  const noiseNote = field('noise-note');
  const tableBody = document.querySelector('#explore-table tbody');
  const summary = field('summary');
  const command = field('command');
  const focusNote = field('focus-note');
  const fieldsOf = { text: textInput, noise: noiseSelect, flips: flipsInput, p: probabilityInput, seed: seedInput };

  const NOISE_NOTES = {
    none: 'No noise: flip bits by hand.',
    flips: 'Exactly N different bits of every codeword are flipped, their places drawn from the seed.',
    bsc: 'Each bit is flipped with probability p, drawn from the seed.',
    program: 'The demonstration\'s own channel, ADDNOISERAF, as its picture demonstration calls it: '
      + 'a character whose low four bits are all 0 is left alone, every other gets two bits flipped.',
  };
  const SEEDED = new Set(['flips', 'bsc']);
  const OUTCOMES = ['clean', 'corrected', 'detected', 'miscorrected', 'undetected'];

  const state = {
    ready: false,
    draws: 0,
    handFlips: [],        // "index:bit", in the order they were made
    focusIndex: 0,        // the row in focus
    current: { index: 0, bit: 15 }, // the bit that takes the table's Tab stop
    table: null,
  };
  window.ecc16Explorer = state;
  let module = null;  // the model's calls, once it is loaded

  function element(tag, attributes = {}, ...children) {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
      if (name === 'className') made.className = value;
      else made.setAttribute(name, value);
    }
    made.append(...children);
    return made;
  }

  function byteGroups(makeBit) {
    const high = element('span', { className: 'byte' });
    const low = element('span', { className: 'byte' });
    for (let bit = 15; bit >= 0; bit -= 1) (bit >= 8 ? high : low).append(makeBit(bit, 15 - bit));
    return element('span', { className: 'bits mono' }, high, low);
  }

  function bitName(bit) {
    return bit >= 8 ? `bit ${bit} (parity bit ${bit - 8})` : `bit ${bit} (data bit ${bit})`;
  }

  function list(prefix, numbers) {
    return numbers.map((number) => `${prefix}${number}`).join(' ');
  }

  function drawMatrices(table) {
    const rowsOf = (id, rows, cells) => {
      const body = document.querySelector(`#${id} tbody`);
      body.replaceChildren(...rows.map((row) => element('tr', { 'data-bit': String(row.bit) },
        element('th', { scope: 'row' }, cells[0] + row.bit), element('td', {}, row[cells[1]]),
        element('td', {}, row[cells[2]]))));
    };
    rowsOf('explore-generator', table.generator, ['d', 'data', 'parity']);
    rowsOf('explore-checks', table.checks, ['s', 'parity', 'data']);
  }

  function markFocusRow() {
    const rows = state.table ? state.table.rows : [];
    if (state.focusIndex >= rows.length) state.focusIndex = 0;
    const row = rows[state.focusIndex];
    for (const tr of tableBody.children) tr.classList.toggle('focus', Number(tr.dataset.index) === state.focusIndex);
    const mark = (id, bits) => {
      for (const tr of document.querySelectorAll(`#${id} tbody tr`))
        tr.classList.toggle('marked', row !== undefined && bits.includes(Number(tr.dataset.bit)));
    };
    mark('explore-generator', row ? row.rowsAdded : []);
    mark('explore-checks', row ? row.checksFailed : []);
    focusNote.textContent = row
      ? `Marked for character ${row.index}, ${row.glyph}: the rows its data byte ${row.char} adds, and the checks that failed.`
      : '';
  }

  function patternCell(row) {
    if (row.pattern === null) return ['none: left as received'];
    if (row.patternBits.length === 0) return [element('span', { className: 'mono' }, row.pattern), ' no error'];
    const bits = row.patternBits.length === 1 ? `bit ${row.patternBits[0]}` : `bits ${row.patternBits.join(', ')}`;
    return [element('span', { className: 'mono' }, row.pattern), element('span', { className: 'note' }, bits)];
  }

  function drawRow(row) {
    const flippedCount = [...row.flippedBits].filter((bit) => bit === '1').length;
    const sentBits = byteGroups((bit, place) => element('span', { className: 'bit' }, row.sentBits[place]));
    const receivedBits = byteGroups((bit, place) => {
      const flipped = row.flippedBits[place] === '1';
      return element('button', {
        type: 'button',
        className: row.byHandBits[place] === '1' ? 'bit by-hand' : 'bit',
        'data-bit': String(bit),
        'aria-pressed': flipped ? 'true' : 'false',
        'aria-label': `${bitName(bit)}: ${row.receivedBits[place]}${flipped ? ', flipped' : ''}`,
        tabindex: state.current.index === row.index && state.current.bit === bit ? '0' : '-1',
      }, row.receivedBits[place]);
    });
    const checks = row.checksFailed.length === 0 ? 'no check failed' : `${list('s', row.checksFailed)} failed`;
    const added = row.rowsAdded.length === 0 ? 'no row' : `= ${list('d', row.rowsAdded).replaceAll(' ', ' + ')}`;
    const wrong = row.decoded !== row.sent;
    return element('tr', { 'data-index': String(row.index) },
      element('th', { scope: 'row', className: 'index' }, String(row.index)),
      element('td', { className: 'character', 'data-label': 'Char' },
        element('span', { className: 'glyph' }, row.glyph), ' ', element('span', { className: 'mono note' }, row.char)),
      element('td', { className: 'sent', 'data-sent': row.sent, 'data-label': 'Sent' },
        element('span', { className: 'mono' }, row.sent), element('span', { className: 'note' }, added)),
      element('td', { className: 'word-bits', 'data-received': row.received },
        element('div', { className: 'bit-line' }, element('span', { className: 'line-label' }, 'sent'), sentBits),
        element('div', { className: 'bit-line' }, element('span', { className: 'line-label' }, 'recv'), receivedBits,
          ' ', element('span', { className: 'mono' }, row.received)),
        element('span', { className: 'note' }, flippedCount === 1 ? '1 bit flipped' : `${flippedCount} bits flipped`)),
      element('td', { className: 'syndrome', 'data-syndrome': row.syndrome, 'data-label': 'Syndrome' },
        element('span', { className: row.checksFailed.length ? 'mono failed' : 'mono' }, row.syndrome),
        element('span', { className: 'note' }, checks)),
      element('td', { className: 'pattern', 'data-label': 'Table holds' }, ...patternCell(row)),
      element('td', { className: 'decoded', 'data-decoded': row.decoded, 'data-label': 'Decoded' },
        element('span', { className: wrong ? 'mono wrong' : 'mono' }, row.decoded), ' ',
        element('span', { className: row.characterRight ? 'glyph' : 'glyph wrong' }, row.decodedGlyph)),
      element('td', { className: 'outcome-cell', 'data-outcome': row.outcome },
        element('span', { className: `outcome ${row.outcome}` }, row.outcome)));
  }

  function focusedBit() {
    const active = document.activeElement;
    if (!active || !active.matches('button[data-bit]')) return null;
    return { index: Number(active.closest('tr').dataset.index), bit: Number(active.dataset.bit) };
  }

  function focusBit(index, bit) {
    const button = tableBody.querySelector(`tr[data-index="${index}"] button[data-bit="${bit}"]`);
    if (!button) return;
    for (const other of tableBody.querySelectorAll('button[tabindex="0"]')) other.tabIndex = -1;
    button.tabIndex = 0;
    state.current = { index, bit };
    button.focus();
  }

  function showNoiseControls() {
    const noise = noiseSelect.value;
    flipsInput.disabled = noise !== 'flips';
    probabilityInput.disabled = noise !== 'bsc';
    seedInput.disabled = !SEEDED.has(noise);
    sendButton.disabled = !SEEDED.has(noise);
    noiseNote.textContent = NOISE_NOTES[noise] || '';
  }

  // The text's characters counted, then its UTF-8 written into the
  // module's own buffer, a lone surrogate as its three bytes (which the
  // model names) and a NUL as a NUL: a text too long never reaches the
  // module. Gives the bytes' count, or the model's refusal.
  function passText(text) {
    let characters = 0;
    for (let k = 0; k < text.length; k += 1, characters += 1) {
      const unit = text.charCodeAt(k);
      if (unit >= 0xd800 && unit < 0xdc00 && k + 1 < text.length) {
        const next = text.charCodeAt(k + 1);
        if (next >= 0xdc00 && next < 0xe000) k += 1;
      }
    }
    const refusal = module.lengthRefusal(characters);
    if (refusal !== '') return { refusal: JSON.parse(refusal) };
    const heap = module.instance.HEAPU8;
    const start = module.textBuffer;
    let at = start;
    const put = (...bytes) => {
      for (const byte of bytes) heap[at++] = byte;
    };
    for (let k = 0; k < text.length; k += 1) {
      let point = text.charCodeAt(k);
      if (point >= 0xd800 && point < 0xdc00 && k + 1 < text.length) {
        const next = text.charCodeAt(k + 1);
        if (next >= 0xdc00 && next < 0xe000) {
          point = 0x10000 + ((point - 0xd800) << 10) + (next - 0xdc00);
          k += 1;
        }
      }
      if (point < 0x80) put(point);
      else if (point < 0x800) put(0xc0 | (point >> 6), 0x80 | (point & 0x3f));
      else if (point < 0x10000) put(0xe0 | (point >> 12), 0x80 | ((point >> 6) & 0x3f), 0x80 | (point & 0x3f));
      else put(0xf0 | (point >> 18), 0x80 | ((point >> 12) & 0x3f), 0x80 | ((point >> 6) & 0x3f), 0x80 | (point & 0x3f));
    }
    return { length: at - start };
  }

  // A number field as typed, blanks included (the command line's syntax);
  // beyond its 64 characters (more than the field
  // takes from the keyboard) cut, with an ellipsis that no number has.
  const typed = (input) => (input.value.length > 64 ? `${input.value.slice(0, 64)}\u2026` : input.value);

  function ask() {
    const text = passText(textInput.value);
    if (text.refusal) return text.refusal;
    return JSON.parse(module.explore(text.length, noiseSelect.value, typed(flipsInput),
      typed(probabilityInput), typed(seedInput), state.handFlips.join(',')));
  }

  // Draws the table for the fields, or names what is wrong with them; gives
  // the model's answer. Should the module ever fail, it is started afresh.
  function draw() {
    if (!module) return null;
    showNoiseControls();
    const keep = focusedBit();
    let answer;
    try {
      answer = ask();
    } catch (error) {
      module = null;
      message.textContent = `The explorer's module failed (${error.message}); it is started again.`;
      startModule();
      return null;
    }
    for (const input of Object.values(fieldsOf)) input.removeAttribute('aria-invalid');
    if (!answer.ok) {
      message.textContent = answer.message;
      fieldsOf[answer.field].setAttribute('aria-invalid', 'true');
      state.draws += 1;
      return answer;
    }
    message.textContent = '';
    if (!state.table) drawMatrices(answer);
    state.table = answer;
    state.handFlips = answer.handFlips === '' ? [] : answer.handFlips.split(',');
    if (state.current.index >= answer.rows.length) state.current = { index: 0, bit: 15 };
    tableBody.replaceChildren(...answer.rows.map(drawRow));
    markFocusRow();
    const words = OUTCOMES.map((outcome) => `${answer.summary.words[outcome]} ${outcome}`).join(', ');
    summary.textContent = `Bits flipped: ${answer.summary.bitsFlipped}. Words: ${words}. `
      + `Characters: ${answer.summary.charactersRight} right, ${answer.summary.charactersWrong} wrong.`;
    command.textContent = answer.command;
    clearButton.disabled = state.handFlips.length === 0;
    if (keep) focusBit(keep.index, keep.bit);
    state.draws += 1;
    return answer;
  }

  function toggleHandFlip(index, bit) {
    const key = `${index}:${bit}`;
    const place = state.handFlips.indexOf(key);
    if (place >= 0) state.handFlips.splice(place, 1);
    else state.handFlips.push(key);
    state.focusIndex = index;
    draw();
  }

  for (const input of [textInput, flipsInput, probabilityInput, seedInput]) input.addEventListener('input', draw);
  noiseSelect.addEventListener('change', draw);
  field('form').addEventListener('submit', (event) => event.preventDefault());
  // The next seed after the one the model read; a seed it refuses stays
  // as typed, with the model's message.
  sendButton.addEventListener('click', () => {
    const answer = draw();
    if (!answer || !answer.ok) return;
    seedInput.value = String(answer.seed === 4294967295 ? 0 : answer.seed + 1);
    draw();
  });

  clearButton.addEventListener('click', () => {
    state.handFlips = [];
    draw();
  });

  tableBody.addEventListener('click', (event) => {
    const tr = event.target.closest('tr');
    if (tr) {
      state.focusIndex = Number(tr.dataset.index);
      markFocusRow();
    }
    const button = event.target.closest('button[data-bit]');
    if (!button) return;
    state.current = { index: Number(tr.dataset.index), bit: Number(button.dataset.bit) };
    toggleHandFlip(state.current.index, state.current.bit);
  });
  tableBody.addEventListener('focusin', (event) => {
    const tr = event.target.closest('tr');
    if (!tr || Number(tr.dataset.index) === state.focusIndex) return;
    state.focusIndex = Number(tr.dataset.index);
    markFocusRow();
  });
  tableBody.addEventListener('mouseover', (event) => {
    const tr = event.target.closest('tr');
    if (!tr || Number(tr.dataset.index) === state.focusIndex) return;
    state.focusIndex = Number(tr.dataset.index);
    markFocusRow();
  });
  tableBody.addEventListener('keydown', (event) => {
    const at = focusedBit();
    if (!at || !state.table) return;
    const last = state.table.rows.length - 1;
    const moves = {
      ArrowLeft: [at.index, Math.min(15, at.bit + 1)],
      ArrowRight: [at.index, Math.max(0, at.bit - 1)],
      ArrowUp: [Math.max(0, at.index - 1), at.bit],
      ArrowDown: [Math.min(last, at.index + 1), at.bit],
      Home: [at.index, 15],
      End: [at.index, 0],
    };
    if (!(event.key in moves)) return;
    event.preventDefault();
    focusBit(...moves[event.key]);
  });

  function startModule() {
    createEcc16Explorer().then((instance) => {
      module = {
        instance,
        explore: instance.cwrap('ecc16_explore', 'string', ['number', 'string', 'string', 'string', 'string', 'string']),
        lengthRefusal: instance.cwrap('ecc16_explore_length_refusal', 'string', ['number']),
        textBuffer: instance._ecc16_explore_text_buffer(),
      };
      message.textContent = '';
      draw();
      state.ready = true;
    });
  }
  startModule();
})();
