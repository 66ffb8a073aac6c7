// The PC's 80x25 text mode as DOS's console output writes on it: a byte is
// drawn as its code page 437 glyph at the cursor, which moves right and on
// to the next line after column 79; LF moves down a line, CR to column 0,
// BS one column left (it erases nothing), TAB writes blanks up to the next
// multiple of 8, BEL rings the bell. Below the last line the screen
// scrolls up. Colours, blinking and the cursor's shape are left to the page.
//
// Pure rules, apart from the page so that node can check them alone: the
// page passes the glyph of each byte (the program's own code page table).
class Ecc16TextScreen {
  static COLUMNS = 80;
  static ROWS = 25;

  constructor(glyphOfByte, onBell) {
    this.glyphs = Array.from({ length: 256 }, (_, byte) => String.fromCodePoint(glyphOfByte(byte)));
    this.onBell = onBell || (() => {});
    this.clear();
  }

  clear() {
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
    this.cells.copyWithin(0, columns);
    this.cells.fill(0x20, columns * (Ecc16TextScreen.ROWS - 1));
  }

  // The 25 lines, 80 glyphs each.
  lines() {
    const columns = Ecc16TextScreen.COLUMNS;
    const lines = [];
    for (let row = 0; row < Ecc16TextScreen.ROWS; row += 1) {
      let line = '';
      for (const byte of this.cells.subarray(row * columns, (row + 1) * columns)) line += this.glyphs[byte];
      lines.push(line);
    }
    return lines;
  }
}
