// Linked into both modules with --post-js, so it runs in the module's own scope. The JavaScript side
// of the crossings (web/text_crossing.h): texts read from and written into the module's memory, and
// the value an exported function hands back. It uses only the runtime's documented surface — HEAPU8
// and HEAPU32, the module's own exports, Emval.toValue and Emval.toHandle — so a new toolchain
// cannot change what it does without web/test/crossing.test.mjs noticing.

// A leading U+FEFF is a character of the text like any other, and bytes that are not UTF-8 read as
// U+FFFD.
const cambrelDecoder = new TextDecoder('utf-8', { ignoreBOM: true });
const cambrelEncoder = new TextEncoder();

// The text of `length` bytes at `start` as UTF-8, NULs kept. Short ASCII texts (keys, codes,
// amounts) are built directly: the decoder's fixed cost outweighs them.
function cambrelReadText(start, length) {
  if (length <= 24) {
    let text = '';
    for (let i = start; i < start + length; i++) {
      const byte = HEAPU8[i];
      if (byte >= 0x80) return cambrelDecoder.decode(HEAPU8.subarray(start, start + length));
      text += String.fromCharCode(byte);
    }
    return text;
  }
  return cambrelDecoder.decode(HEAPU8.subarray(start, start + length));
}

// Writes `text` as UTF-8 into the room the core keeps for texts given to it (cambrel_text_room),
// `at` bytes in, and returns its length in bytes, which the exported function is then called with.
// A lone surrogate is written as U+FFFD.
let cambrelRoomAt = 0;
let cambrelRoomSize = 0;
function cambrelWriteText(text, at = 0) {
  if (typeof text !== 'string') throw new TypeError(`a text was expected, not ${typeof text}`);
  const length = text.length;
  const end = at + length * 3;
  if (end > cambrelRoomSize) {
    // The core keeps what is already written when its room grows.
    cambrelRoomSize = Math.max(end, 256);
    cambrelRoomAt = _cambrel_text_room(cambrelRoomSize);
  }
  // Read after the call above: growing the memory replaces the view.
  const heap = HEAPU8;
  const start = cambrelRoomAt + at;
  for (let i = 0; i < length; i++) {
    const code = text.charCodeAt(i);
    if (code >= 0x80) {
      const { written } = cambrelEncoder.encodeInto(text.slice(i), heap.subarray(start + i, cambrelRoomAt + end));
      return i + written;
    }
    heap[start + i] = code;
  }
  return length;
}

// What an exported function hands back (handOver in text_crossing.h), taken once.
let cambrelHandedOver;
function cambrelTakeHandedOver() {
  const value = cambrelHandedOver;
  cambrelHandedOver = undefined;
  return value;
}

Module['crossing'] = Object.freeze({
  textIn: cambrelWriteText,
  taken: cambrelTakeHandedOver,
  // The runtime names the crossing relies on, each true while it is there and of the kind used.
  relies: () => ({
    HEAPU8: typeof HEAPU8 !== 'undefined' && HEAPU8 instanceof Uint8Array,
    HEAPU32: typeof HEAPU32 !== 'undefined' && HEAPU32 instanceof Uint32Array && HEAPU32.buffer === HEAPU8.buffer,
    'Emval.toValue': typeof Emval === 'object' && typeof Emval.toValue === 'function',
    'Emval.toHandle': typeof Emval === 'object' && typeof Emval.toHandle === 'function',
    _cambrel_text_room: typeof _cambrel_text_room === 'function',
  }),
});
