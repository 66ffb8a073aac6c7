// The page explore.html: it hands its fields to the explorer's model (the
// WebAssembly module, explore_module.cpp) at every change and draws the table
// the model gives. Nothing of the code is computed here: the bits, the
// syndromes and H's columns, the table's patterns, the decoded words, the
// nearest codewords, the outcomes and the code's card all come from the
// model.
// - Each received bit is a toggle button: a click (or Space) flips that bit
//   by hand, on top of the noise, and the row is decoded again at once.
//   The bits of the table take one Tab stop; the arrow keys move among
//   them (Home and End to a row's ends). Editing the text undoes the flips
//   by hand, and says so.
// - The row in focus (clicked or holding the keyboard's focus) marks the
//   generator rows its data byte adds and the checks that failed, and its
//   syndrome is worked out beside or under the table (#explore-why). The
//   pointer alone changes nothing, so that nothing moves under it.
// - Predict mode (#explore-predict) hides each row's syndrome, decoded word
//   and outcome until an outcome is picked for it, then says right or
//   wrong and keeps the score for the text.
// - The code chooser (#explore-code-choice) takes the program's code (the
//   default), a named code, or rows typed in hexadecimal with their
//   length: the text's bits then go as data words of k bits, and the
//   table, the matrices, the card and the worked syndromes are that code's.
// - The whole state lives in the address's fragment, so that a link opens
//   the same rows.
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
  const predictBox = field('predict');
  const message = field('message');
  const noiseNote = field('noise-note');
  const handNote = field('hand-note');
  const tableBody = document.querySelector('#explore-table tbody');
  const summary = field('summary');
  const score = field('score');
  const command = field('command');
  const focusNote = field('focus-note');
  const why = field('why-steps');
  const codeFold = field('code');
  const codeChoice = field('code-choice');
  const rowsInput = field('code-rows');
  const lengthInput = field('code-length');
  const codeNote = field('code-note');
  const matricesFold = field('matrices');
  const fieldsOf = {
    text: textInput, noise: noiseSelect, flips: flipsInput, p: probabilityInput, seed: seedInput, length: lengthInput,
    get code() { return codeChoice.value === 'rows' ? rowsInput : codeChoice; },
  };
  const PROGRAM_CAPTIONS = {
    table: field('table-caption').textContent,
    checks: field('checks-caption').textContent,
  };

  const NOISE_NOTES = {
    none: 'No noise: flip bits by hand.',
    flips: 'Exactly N different bits of every codeword are flipped, their places drawn from the seed.',
    bsc: 'Each bit is flipped with probability p, drawn from the seed.',
    program: 'The demonstration\'s own channel, ADDNOISERAF, as its picture demonstration calls it: '
      + 'a character whose low four bits are all 0 is left alone, every other gets two bits flipped.',
  };
  const SEEDED = new Set(['flips', 'bsc']);
  const OUTCOMES = ['clean', 'corrected', 'detected', 'miscorrected', 'undetected'];
  // The most flips by hand a link may carry: every bit of the longest text
  // sent with the code of most bits a data bit (n = 24, k = 1).
  const MOST_HAND_FLIPS = 197 * 8 * 24;

  const state = {
    ready: false,
    draws: 0,
    handFlips: [],        // "index:bit", in the order they were made
    focusIndex: 0,        // the row in focus
    current: { index: 0, bit: 15 }, // the bit that takes the table's Tab stop
    table: null,
    codeKey: null,       // the code the matrices were drawn for
    cardKey: null,       // and the card
    codeChoice: 'program',  // the code chosen, kept while the module lists the names
    guesses: new Map(),   // index -> { received, guess }, in predict mode
    right: 0,             // the score of the guesses made for this text
    guessed: 0,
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

  const wordBits = () => (state.table ? state.table.n : 16);

  // Bits n - 1 to 0 in groups of eight from bit 0 up: the parity byte and
  // the data byte for the program's code.
  function byteGroups(makeBit) {
    const n = wordBits();
    const groups = [];
    for (let bit = n - 1; bit >= 0; bit -= 1) {
      if (bit === n - 1 || bit % 8 === 7) groups.push(element('span', { className: 'byte' }));
      groups[groups.length - 1].append(makeBit(bit, n - 1 - bit));
    }
    return element('span', { className: 'bits mono' }, ...groups);
  }

  function bitName(bit) {
    if (state.table && !state.table.program) return `bit ${bit}`;
    return bit >= 8 ? `bit ${bit} (parity bit ${bit - 8})` : `bit ${bit} (data bit ${bit})`;
  }

  function list(prefix, numbers) {
    return numbers.map((number) => `${prefix}${number}`).join(' ');
  }

  const rowsSum = (bits) => (bits.length === 0 ? 'no row' : `= ${list('d', bits).replaceAll(' ', ' + ')}`);
  const count = (number, one, many) => `${number} ${number === 1 ? one : many}`;

  // The code's card: its figures, as the model counted them.
  function drawCard(card) {
    const weights = [...card.codewordsOfWeight.keys()];
    const figures = (caption, head, rows) => element('table', { className: 'figures mono' },
      element('caption', {}, caption),
      element('thead', {}, element('tr', {}, ...head.map((name) => element('th', { scope: 'col' }, name)))),
      element('tbody', {}, ...rows.map((cells) => element('tr', {},
        element('th', { scope: 'row' }, String(cells[0])), ...cells.slice(1).map((cell) => element('td', {}, String(cell)))))));
    const divisor = (a, b) => (b === 0 ? a : divisor(b, a % b));
    const rate = `${card.k}/${card.n} = ${card.k / divisor(card.n, card.k)}/${card.n / divisor(card.n, card.k)}`;
    const name = card.name === 'program' ? 'The code' : `The code ${card.name}`;
    document.getElementById('explore-code-summary').textContent = `${name}: (n, k, d) = (${card.n}, ${card.k}, ${card.d}), `
      + `t = ${card.t}, rate ${rate}: every error of ${count(card.t, 'bit', 'bits')} or fewer is corrected`;
    codeNote.textContent = card.name === 'program' ? ''
      : `${card.name}: the text's bits go as data words of ${count(card.k, 'bit', 'bits')}, each sent as a codeword of `
        + `${card.n} bits; the syndrome decoder corrects up to ${count(card.t, 'bit', 'bits')} and leaves every other word `
        + 'as received (detected).';
    const box = codeFold.querySelector('.card');
    box.replaceChildren(
      figures(`The weights of the ${2 ** card.k} codewords`, ['weight', 'codewords'],
        weights.filter((w) => card.codewordsOfWeight[w] > 0).map((w) => [w, card.codewordsOfWeight[w]])),
      figures('The syndromes by the weight of their lightest words (coset leaders), and the syndrome table\'s errors',
        ['leader weight', 'syndromes', 'in the table'],
        weights.filter((w) => card.cosetsOfLeaderWeight[w] > 0)
          .map((w) => [w, card.cosetsOfLeaderWeight[w], card.heldOfLeaderWeight[w] || '0: detected'])),
      figures(`Every error weight on any codeword: ${card.withinSpheres} of the ${2 ** card.n} words lie within distance `
        + `${card.t} of a codeword and are decoded to it, ${card.leftDetected} are detected`,
        ['weight', 'patterns', 'corrected', 'detected', 'miscorrected', 'undetected'],
        card.errors.map((e, w) => [w, e.patterns, e.corrected, e.detected, e.miscorrected, e.undetected])));
  }

  // G and H in the table's order, bits n - 1 to 0 numbered, a gap before
  // each eighth bit from bit 0 up.
  function drawMatrices(table) {
    const n = table.n;
    const gap = (bit) => (bit % 8 === 7 && bit < n - 1 ? 'gap' : '');
    const columns = element('tr', {}, element('th', { scope: 'col' }, 'bit'));
    for (let bit = n - 1; bit >= 0; bit -= 1) columns.append(element('th', { scope: 'col', className: gap(bit) }, String(bit)));
    const rowsOf = (id, rows, prefix) => {
      document.querySelector(`#${id} thead`).replaceChildren(columns.cloneNode(true));
      document.querySelector(`#${id} tbody`).replaceChildren(...rows.map((row) => element('tr', { 'data-bit': String(row.bit) },
        element('th', { scope: 'row' }, prefix + row.bit),
        ...[...row.bits].map((bit, place) => element('td', { className: gap(n - 1 - place) }, bit)))));
    };
    field('checks-caption').textContent = table.program ? PROGRAM_CAPTIONS.checks
      : table.checks.length === 0 ? 'H: no parity checks (k = n)' : `H: the parity checks, s0 to s${table.checks.length - 1}`;
    field('char-heading').textContent = table.program ? 'Char' : 'Data';
    field('table').classList.toggle('wide', n > 16);
    field('table-caption').textContent = table.program ? PROGRAM_CAPTIONS.table
      : `Bits ${n - 1} to 0 of each codeword, in groups of eight from bit 0. Click a received bit to flip it.`;
    rowsOf('explore-generator', table.generator, 'd');
    rowsOf('explore-checks', table.checks, 's');
  }

  function drawOrder(table) {
    const first = table.rows[0];
    if (!table.program) {
      field('order').textContent = `Both bit ${table.n - 1} first. Row dJ of G is the codeword of data bit J; check sI `
        + 'is the parity of the word AND row sI, a 1 a failed check. Every row of G passes every check of H '
        + `(G\u00b7H\u1d40 = 0). Data bit J of word W is bit ${table.k}W + J of the text, each character's bit 0 first; `
        + 'the last word is padded with zero bits.';
      return;
    }
    const dump = `${first.sent.slice(2)} ${first.sent.slice(0, 2)}`.toUpperCase();
    field('order').textContent = 'Both in the table\'s order: the parity byte (bits 15 to 8), then the data byte (7 to 0). '
      + 'Row dK of G is the codeword of data bit K alone (ENCODEBYTE); check sK is the parity of the word AND row sK '
      + '(GETSYND), a 1 a failed check. '
      + 'Every row of G passes every check of H (G\u00b7H\u1d40 = 0): each row dJ AND each row sK has an even number of 1s. '
      + `The demonstration dumps a word as it sits in memory, the data byte first: ${first.glyph}'s codeword `
      + `${first.sent} here is \u201c${dump}\u201d there.`;
  }

  // The syndrome of the row in focus worked out: H's column of each flipped
  // bit, their XOR, the syndrome of the word received, the table's entry.
  function drawWhy(row) {
    drawWhySteps(row);
    // The panel never shrinks: a page made shorter under the pointer would
    // scroll back and move the table between a press and its release.
    const panel = why.parentElement;
    panel.style.minHeight = `${Math.max(panel.offsetHeight, parseFloat(panel.style.minHeight) || 0)}px`;
  }

  function drawWhySteps(row) {
    if (!row) {
      why.replaceChildren();
      return;
    }
    const hidden = predicting() && !opened(row);
    const what = state.table.program ? row.glyph : `data ${row.char}`;
    const parts = [element('h2', {}, `Why row ${row.index}, ${what}${hidden ? '' : ` (${row.outcome})`}: the syndrome worked out`)];
    if (hidden) {
      parts.push(element('p', {}, 'Pick an outcome for this row first.'));
      why.replaceChildren(...parts);
      return;
    }
    if (row.columns.length > 0 && state.table.checks.length > 0) {  // a code of k = n has no checks
      parts.push(element('table', { className: 'mono' },
        element('caption', { className: 'note' },
          `H's column of each flipped bit (checks s${state.table.checks.length - 1} to s0)`),
        ...row.columns.map((column) => element('tr', {}, element('th', { scope: 'row' }, `bit ${column.bit}`),
          element('td', {}, column.column))),
        element('tr', { className: 'sum' }, element('th', { scope: 'row' }, 'XOR'),
          element('td', {}, `${row.columnsXorBits} = ${row.columnsXor}`))));
    }
    parts.push(element('p', {}, row.whySyndrome), element('p', {}, row.whyEntry));
    why.replaceChildren(...parts);
  }

  function markFocusRow() {
    const rows = state.table ? state.table.rows : [];
    if (state.focusIndex >= rows.length) state.focusIndex = 0;
    const row = rows[state.focusIndex];
    for (const tr of tableBody.children) tr.classList.toggle('focus', Number(tr.dataset.index) === state.focusIndex);
    const hidden = row !== undefined && predicting() && !opened(row);
    const mark = (id, bits) => {
      for (const tr of document.querySelectorAll(`#${id} tbody tr`))
        tr.classList.toggle('marked', row !== undefined && bits.includes(Number(tr.dataset.bit)));
    };
    mark('explore-generator', row ? row.rowsAdded : []);
    mark('explore-checks', row && !hidden ? row.checksFailed : []);
    const what = state.table && !state.table.program ? `word ${row && row.index}: the rows its data ${row && row.char} adds`
      : `character ${row && row.index}, ${row && row.glyph}: the rows its data byte ${row && row.char} adds`;
    focusNote.textContent = row ? `Marked for ${what}${hidden ? '' : ', and the checks that failed'}.` : '';
    drawWhy(row);
  }

  function patternCell(row) {
    if (row.pattern === null) return ['none: left as received'];
    if (row.patternBits.length === 0) return [element('span', { className: 'mono' }, row.pattern), ' no error'];
    const bits = row.patternBits.length === 1 ? `bit ${row.patternBits[0]}` : `bits ${row.patternBits.join(', ')}`;
    return [element('span', { className: 'mono' }, row.pattern), element('span', { className: 'note' }, bits)];
  }

  const predicting = () => predictBox.checked;
  const opened = (row) => {
    const guess = state.guesses.get(row.index);
    return guess !== undefined && guess.received === row.received;
  };

  function decodedCell(row) {
    const wrong = row.decoded !== row.sent;
    const glyph = !state.table.program
      ? [element('span', { className: row.characterRight ? 'mono note' : 'mono note wrong' }, `data ${row.decodedChar}`)]
      : row.decodedControl
        ? [element('span', { className: 'glyph control', title: `control character ${row.decodedChar}h` }, row.decodedGlyph),
          ' ', element('span', { className: 'mono note' }, row.decodedChar)]
        : [element('span', { className: row.characterRight ? 'glyph' : 'glyph wrong' }, row.decodedGlyph)];
    return element('td', { className: 'decoded', 'data-decoded': row.decoded, 'data-label': 'Decoded' },
      element('span', { className: wrong ? 'mono wrong' : 'mono' }, row.decoded), ' ', ...glyph);
  }

  function outcomeCell(row) {
    const cell = element('td', { className: 'outcome-cell', 'data-outcome': row.outcome },
      element('span', { className: `outcome ${row.outcome}` }, row.outcome));
    const guess = state.guesses.get(row.index);
    if (predicting() && guess) {
      const right = guess.guess === row.outcome;
      cell.append(element('span', { className: 'verdict', 'data-verdict': right ? 'right' : 'wrong' },
        right ? 'right' : `wrong: you said ${guess.guess}`));
    }
    if (row.anatomy.length) cell.append(element('span', { className: 'note' }, row.anatomy.join('; ')));
    return cell;
  }

  function guessCell(row) {
    return element('td', { className: 'guess-cell', colspan: '4', 'data-label': 'Your prediction' },
      element('div', { className: 'guess', role: 'group', 'aria-label': `The outcome of row ${row.index}` },
        element('span', { className: 'note' }, 'The outcome?'),
        ...OUTCOMES.map((outcome) => element('button', { type: 'button', 'data-guess': outcome }, outcome))));
  }

  function drawRow(row) {
    const hidden = predicting() && !opened(row);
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
    const lines = [
      element('div', { className: 'bit-line' }, element('span', { className: 'line-label' }, 'sent'), sentBits),
      element('div', { className: 'bit-line' }, element('span', { className: 'line-label' }, 'recv'), receivedBits,
        ' ', element('span', { className: 'mono word' }, row.received)),
    ];
    const notes = [row.flippedWeight === 0 ? 'nothing flipped' : `${row.flippedWeight} flipped`];
    if (!hidden) {
      const decodedBits = byteGroups((bit, place) => element('span', {
        className: row.repairedBits[place] === '1' ? 'bit repaired' : 'bit',
        title: row.repairedBits[place] === '1' ? 'flipped by the decoder' : '',
      }, row.decodedBits[place]));
      lines.push(element('div', { className: 'bit-line decoded-bits' }, element('span', { className: 'line-label' }, 'dec'),
        decodedBits, ' ', element('span', { className: 'mono word' }, row.decoded)));
      if (row.repairedWeight > 0) notes.push(`${row.repairedWeight} flipped back by the decoder`);
      notes.push(row.nearestCount === 1 ? `nearest codeword ${row.nearestDistance} away`
        : `nearest codewords ${row.nearestDistance} away, ${row.nearestCount} tie`);
    }
    const checks = row.checksFailed.length === 0 ? 'no check failed' : `${list('s', row.checksFailed)} failed`;
    const cells = [
      element('th', { scope: 'row', className: 'index' }, String(row.index)),
      state.table.program
        ? element('td', { className: 'character', 'data-char': row.char, 'data-label': 'Char' },
          element('span', { className: 'glyph' }, row.glyph), ' ', element('span', { className: 'mono note' }, row.char))
        : element('td', { className: 'character', 'data-char': row.char, 'data-label': 'Data' },
          element('span', { className: 'mono' }, row.char), element('span', { className: 'carries' }, row.carries)),
      element('td', { className: 'sent', 'data-sent': row.sent, 'data-label': 'Sent' },
        element('span', { className: 'mono' }, row.sent), element('span', { className: 'note' }, rowsSum(row.rowsAdded))),
      element('td', { className: 'word-bits', 'data-received': row.received }, ...lines,
        element('span', { className: 'note' }, notes.join('; '))),
    ];
    if (hidden) {
      cells.push(guessCell(row));
    } else {
      cells.push(
        element('td', { className: 'syndrome', 'data-syndrome': row.syndrome, 'data-label': 'Syndrome' },
          element('span', { className: row.checksFailed.length ? 'mono failed' : 'mono' }, row.syndrome),
          element('span', { className: 'note' }, checks)),
        element('td', { className: 'pattern', 'data-label': 'Table holds' }, ...patternCell(row)),
        decodedCell(row), outcomeCell(row));
    }
    return element('tr', { 'data-index': String(row.index) }, ...cells);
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

  // The state in the address's fragment, and back.
  function writeFragment() {
    const values = new URLSearchParams({
      text: textInput.value, noise: noiseSelect.value, n: flipsInput.value, p: probabilityInput.value, seed: seedInput.value,
    });
    if (state.handFlips.length) values.set('flips', state.handFlips.join(','));
    if (codeChoice.value !== 'program') values.set('code-choice', codeChoice.value);
    if (codeChoice.value === 'rows') {
      values.set('rows', rowsInput.value);
      if (lengthInput.value !== '') values.set('length', lengthInput.value);
    }
    if (predicting()) values.set('predict', '1');
    if (codeFold.open) values.set('code', 'open');
    if (!matricesFold.open) values.set('matrices', 'folded');
    written = `#${values}`;
    history.replaceState(null, '', written);
  }
  let written = '';  // the fragment as the page last wrote or read it

  function readFragment() {
    written = location.hash;
    if (location.hash.length < 2) return;
    const values = new URLSearchParams(location.hash.slice(1));
    const put = (input, name) => {
      if (values.has(name)) input.value = values.get(name);
    };
    put(textInput, 'text');
    put(flipsInput, 'n');
    put(probabilityInput, 'p');
    put(seedInput, 'seed');
    put(rowsInput, 'rows');
    put(lengthInput, 'length');
    state.codeChoice = values.get('code-choice') || 'program';
    chooseCode();
    if ([...noiseSelect.options].some((option) => option.value === values.get('noise'))) {
      noiseSelect.value = values.get('noise');
    }
    // Flips by hand as I:B, the well-formed ones only, as many as a text holds.
    state.handFlips = (values.get('flips') || '').split(',').filter((item) => /^\d{1,4}:\d{1,2}$/.test(item))
      .slice(0, MOST_HAND_FLIPS);
    predictBox.checked = values.get('predict') === '1';
    codeFold.open = values.get('code') === 'open';
    matricesFold.open = values.get('matrices') !== 'folded';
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
  // beyond its 64 characters (more than the field takes from the keyboard)
  // cut, with an ellipsis that no number has.
  const typed = (input) => (input.value.length > 64 ? `${input.value.slice(0, 64)}\u2026` : input.value);

  // The code as the module takes it: a name, or the rows and their length.
  const codeFields = () => (codeChoice.value === 'rows' ? [rowsInput.value, typed(lengthInput)] : [codeChoice.value, '']);

  // The chooser as the fragment or a person left it: a name known, or the
  // rows with their fields shown.
  function chooseCode() {
    const known = [...codeChoice.options].some((option) => option.value === state.codeChoice);
    codeChoice.value = known ? state.codeChoice : 'program';
    const rows = codeChoice.value === 'rows';
    field('rows-label').hidden = !rows;
    field('length-label').hidden = !rows;
  }

  function ask() {
    const text = passText(textInput.value);
    if (text.refusal) return text.refusal;
    return JSON.parse(module.explore(text.length, noiseSelect.value, typed(flipsInput),
      typed(probabilityInput), typed(seedInput), state.handFlips.join(','), ...codeFields()));
  }

  function drawScore() {
    score.hidden = !predicting();
    score.textContent = state.guessed === 0 ? 'Predictions: none yet. Pick an outcome for a row.'
      : `Predictions: ${state.right} right of ${state.guessed}.`;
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
    for (const input of [...Object.values(fieldsOf), codeChoice, rowsInput]) input.removeAttribute('aria-invalid');
    writeFragment();
    // The card follows the code, whatever else the fields hold.
    const codeKey = codeFields().join('\n');
    if (state.cardKey !== codeKey) {
      const card = JSON.parse(module.card(...codeFields()));
      if (card.ok) {
        state.cardKey = codeKey;
        drawCard(card);
      }
    }
    if (!answer.ok) {
      message.textContent = answer.message;
      fieldsOf[answer.field].setAttribute('aria-invalid', 'true');
      state.draws += 1;
      return answer;
    }
    message.textContent = '';
    state.table = answer;
    if (state.codeKey !== codeKey) {
      state.codeKey = codeKey;
      drawMatrices(answer);
    }
    state.handFlips = answer.handFlips === '' ? [] : answer.handFlips.split(',');
    writeFragment();
    if (state.current.index >= answer.rows.length || state.current.bit >= answer.n) {
      state.current = { index: 0, bit: answer.n - 1 };
    }
    tableBody.replaceChildren(...answer.rows.map(drawRow));
    drawOrder(answer);
    markFocusRow();
    const words = OUTCOMES.map((outcome) => `${answer.summary.words[outcome]} ${outcome}`).join(', ');
    summary.textContent = predicting() && answer.rows.some((row) => !opened(row))
      ? `Bits flipped: ${answer.summary.bitsFlipped}. The outcomes show once predicted.`
      : `Bits flipped: ${answer.summary.bitsFlipped}. Words: ${words}. `
        + `Characters: ${answer.summary.charactersRight} right, ${answer.summary.charactersWrong} wrong.`
        + (answer.program ? '' : ` Text decoded: ${answer.decodedText}`);
    drawScore();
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
    handNote.textContent = '';
    draw();
  }

  // A new text: its own flips by hand (none) and its own score.
  textInput.addEventListener('input', () => {
    handNote.textContent = state.handFlips.length
      ? `The text changed: its ${count(state.handFlips.length, 'flip', 'flips')} by hand ${state.handFlips.length === 1 ? 'was' : 'were'} undone.`
      : '';
    state.handFlips = [];
    state.guesses.clear();
    state.right = 0;
    state.guessed = 0;
    draw();
  });
  for (const input of [flipsInput, probabilityInput, seedInput]) input.addEventListener('input', draw);
  noiseSelect.addEventListener('change', draw);
  // Another code: other rows, so the flips by hand (of the old words) go.
  const codeChanged = () => {
    state.codeChoice = codeChoice.value;
    chooseCode();
    handNote.textContent = state.handFlips.length
      ? `The code changed: its ${count(state.handFlips.length, 'flip', 'flips')} by hand ${state.handFlips.length === 1 ? 'was' : 'were'} undone.`
      : '';
    state.handFlips = [];
    state.current = { index: 0, bit: 23 };  // the first row's highest bit, once drawn
    state.guesses.clear();
    state.right = 0;
    state.guessed = 0;
    draw();
  };
  codeChoice.addEventListener('change', codeChanged);
  for (const input of [rowsInput, lengthInput]) input.addEventListener('input', codeChanged);
  predictBox.addEventListener('change', draw);
  for (const fold of [codeFold, matricesFold]) fold.addEventListener('toggle', () => module && writeFragment());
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
    handNote.textContent = '';
    draw();
  });

  tableBody.addEventListener('click', (event) => {
    const tr = event.target.closest('tr');
    if (tr) {
      state.focusIndex = Number(tr.dataset.index);
      markFocusRow();
    }
    const guess = event.target.closest('button[data-guess]');
    if (guess && state.table) {
      const row = state.table.rows[Number(tr.dataset.index)];
      state.guesses.set(row.index, { received: row.received, guess: guess.dataset.guess });
      state.guessed += 1;
      if (guess.dataset.guess === row.outcome) state.right += 1;
      draw();
      return;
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
  tableBody.addEventListener('keydown', (event) => {
    const at = focusedBit();
    if (!at || !state.table) return;
    const last = state.table.rows.length - 1;
    const top = wordBits() - 1;
    const moves = {
      ArrowLeft: [at.index, Math.min(top, at.bit + 1)],
      ArrowRight: [at.index, Math.max(0, at.bit - 1)],
      ArrowUp: [Math.max(0, at.index - 1), at.bit],
      ArrowDown: [Math.min(last, at.index + 1), at.bit],
      Home: [at.index, top],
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
        explore: instance.cwrap('ecc16_explore', 'string',
          ['number', 'string', 'string', 'string', 'string', 'string', 'string', 'string']),
        lengthRefusal: instance.cwrap('ecc16_explore_length_refusal', 'string', ['number']),
        card: instance.cwrap('ecc16_explore_card', 'string', ['string', 'string']),
        textBuffer: instance._ecc16_explore_text_buffer(),
      };
      message.textContent = '';
      // The named codes, the program's first, then rows… last.
      const rowsOption = codeChoice.querySelector('option[value="rows"]');
      for (const option of [...codeChoice.options]) if (option !== rowsOption) option.remove();
      for (const code of JSON.parse(instance.cwrap('ecc16_explore_codes', 'string', [])())) {
        rowsOption.before(element('option', { value: code.name, title: code.description },
          `${code.name} (${code.n}, ${code.k}, ${code.d})`));
      }
      chooseCode();
      state.codeKey = null;
      state.cardKey = null;
      draw();
      state.ready = true;
    });
  }
  // A link pasted over the page's own: its state, anew.
  window.addEventListener('hashchange', () => {
    if (location.hash === written) return;
    state.guesses.clear();
    state.right = 0;
    state.guessed = 0;
    handNote.textContent = '';
    readFragment();
    draw();
  });
  readFragment();
  startModule();
})();
