// The PC's 80x25 text mode as DOS's console output writes on it: a byte is
// drawn as its code page 437 glyph at the cursor, which moves right and on
// to the next line after column 79; LF moves down a line, CR to column 0,
// BS one column left (it erases nothing), TAB writes blanks up to the next
// multiple of 8, BEL rings the bell. Below the last line the screen
// scrolls up. Colours, blinking and the cursor's shape are left to the page.
//
// The rows that leave the screen, scrolled off the top or cleared by a
// mode set (up to the last one written on), are kept in a history of
// HISTORY_ROWS at most, the oldest dropped first, so that the page can show
// them again: linesBack(n) is the screen seen n rows above the live one.
// The screen itself stays the PC's.
//
// Pure rules, apart from the page so that node can check them alone: the
// page passes the glyph of each byte (the program's own code page table).
class Ecc16TextScreen {
  static COLUMNS = 80;
  static ROWS = 25;
  static HISTORY_ROWS = 2000;

  constructor(glyphOfByte, onBell) {
    this.glyphs = Array.from({ length: 256 }, (_, byte) => String.fromCodePoint(glyphOfByte(byte)));
    this.onBell = onBell || (() => {});
    this.history = [];
    this.cells = null;
    this.clear();
  }

  clear() {
    if (this.cells) {
      const columns = Ecc16TextScreen.COLUMNS;
      let rows = Ecc16TextScreen.ROWS;
      while (rows > 0 && this.cells.subarray((rows - 1) * columns, rows * columns).every((byte) => byte === 0x20))
        rows -= 1;
      for (let row = 0; row < rows; row += 1) this.keepRow(row);
    }
    this.cells = new Uint8Array(Ecc16TextScreen.COLUMNS * Ecc16TextScreen.ROWS).fill(0x20);
    this.row = 0;
    this.column = 0;
  }

  write(bytes) {
    for (const byte of bytes) this.put(byte);
  }

  put(byte) {
    const columns = Ecc16TextScreen.COLUMNS;
    switch (byte) {
      case 0x07: this.onBell(); return;
      case 0x08: if (this.column > 0) this.column -= 1; return;
      case 0x09:
        do this.put(0x20); while (this.column % 8 !== 0);
        return;
      case 0x0a: this.lineFeed(); return;
      case 0x0d: this.column = 0; return;
    }
    this.cells[this.row * columns + this.column] = byte;
    this.column += 1;
    if (this.column === columns) {
      this.column = 0;
      this.lineFeed();
    }
  }

  lineFeed() {
    if (this.row < Ecc16TextScreen.ROWS - 1) {
      this.row += 1;
      return;
    }
    const columns = Ecc16TextScreen.COLUMNS;
    this.keepRow(0);
    this.cells.copyWithin(0, columns);
    this.cells.fill(0x20, columns * (Ecc16TextScreen.ROWS - 1));
  }

  keepRow(row) {
    const columns = Ecc16TextScreen.COLUMNS;
    if (this.history.length === Ecc16TextScreen.HISTORY_ROWS) this.history.shift();
    this.history.push(this.cells.slice(row * columns, (row + 1) * columns));
  }

  get historyRows() {
    return this.history.length;
  }

  lineOf(bytes) {
    let line = '';
    for (const byte of bytes) line += this.glyphs[byte];
    return line;
  }

  // The 25 lines, 80 glyphs each.
  lines() {
    return this.linesBack(0);
  }

  // The 25 lines seen `back` rows above the live screen (at most the
  // history's rows): the last rows of the history, then the screen's first.
  linesBack(back) {
    const columns = Ecc16TextScreen.COLUMNS;
    const shown = Math.min(Math.max(back, 0), this.history.length);
    const lines = [];
    for (let row = -shown; row < Ecc16TextScreen.ROWS - shown; row += 1)
      lines.push(this.lineOf(row < 0 ? this.history[this.history.length + row]
        : this.cells.subarray(row * columns, (row + 1) * columns)));
    return lines;
  }
}
