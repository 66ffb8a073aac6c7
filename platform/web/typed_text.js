// What the page keeps of text that comes whole (a paste, an IME's word):
// a key for each character, a line end (CR LF, CR or LF) as Enter, as far
// as the program can take them. While its line is still to come: the
// text's first line up to the line's room, its end, and then `keysAfter`
// keys; once the line is typed, `keysAfter` keys. The rest is dropped at
// once, where the line editor would refuse it a character and a bell at a
// time, or the type-ahead buffer would drop it key by key.
//
// Pure rules, apart from the page so that node can check them alone. Keys
// are code points, Enter its own (0Dh).
function ecc16KeysOfText(text, lineRoom, keysAfter) {
  const ENTER = 0x0d;
  const lines = text.replace(/\r\n?/g, '\n');
  const keys = [];
  let dropped = false;
  let inLine = lineRoom > 0;
  let room = inLine ? lineRoom : keysAfter;
  for (let at = 0; at < lines.length;) {
    const code = lines.codePointAt(at);
    at += code > 0xffff ? 2 : 1;
    const key = code === 0x0a ? ENTER : code;
    if (inLine && key === ENTER) {
      keys.push(key);
      inLine = false;
      room = keysAfter;
    } else if (room > 0) {
      keys.push(key);
      room -= 1;
    } else {
      dropped = true;
      // The rest of the line is refused; what follows its end may be kept.
      const end = inLine ? lines.indexOf('\n', at - 1) : -1;
      if (end < 0) break;
      at = end;
    }
  }
  return { keys, dropped };
}
