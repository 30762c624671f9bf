// Linked into both modules with --post-js, so it runs inside the module's own scope. Embind 3.1.6 turns
// every std::string that crosses into JavaScript into a string with a byte-by-byte loop in JavaScript
// (looking for NULs) before decoding it, which was a third of a key press's time: the saved record alone
// is some 25 KB. This swaps in a decoder that gives the same string: the bytes as UTF-8, NULs kept,
// short ASCII texts built directly because TextDecoder's fixed cost outweighs them.
//
// The other way, embind measures a text's UTF-8 length in one pass and encodes it in a second. Short
// ASCII texts (keys, codes, amounts) are copied in one pass here, and long well-formed ones encoded by
// TextEncoder; both write the very bytes embind would. Anything else goes through embind's own.

// Which of the crossings' replacements (here and in call_crossing.js) the toolchain really went
// through. They stand in for embind internals of one release; one that a later embind no longer
// calls is bypassed without a word, so web/test/crossing.test.mjs fails on any that did not take.
const crossingsTaken = { invoker: false, propertyName: false, typeLookup: false, stringWire: false };
Module['crossingsTaken'] = () => Object.assign({}, crossingsTaken);

// The decoder, also called by jsText (text_crossing.h) on the core's own bytes, with no copy first.
function decodeHeapText(start, length) {
  // Only where there is no TextDecoder (every engine the page and Node run on has one): embind's own
  // reading, which stops at a NUL.
  if (!UTF8Decoder) return UTF8ToString(start, length);
  if (length <= 24) {
    let text = '';
    for (let i = start; i < start + length; i++) {
      const byte = HEAPU8[i];
      if (byte >= 0x80) return UTF8Decoder.decode(HEAPU8.subarray(start, start + length));
      text += String.fromCharCode(byte);
    }
    return text;
  }
  return UTF8Decoder.decode(HEAPU8.subarray(start, start + length));
}

__ATPOSTRUN__.push(() => {
  if (!UTF8Decoder) return;
  const encoder = typeof TextEncoder === 'undefined' ? null : new TextEncoder();
  const wellFormed = typeof ''.isWellFormed === 'function';
  for (const type of Object.values(registeredTypes)) {
    if (type.name !== 'std::string') continue;
    crossingsTaken.stringWire = true;
    type.fromWireType = (value) => {
      const text = decodeHeapText(value + 4, HEAPU32[value >> 2]);
      _free(value);
      return text;
    };
    const embindToWireType = type.toWireType;
    type.toWireType = (destructors, value) => {
      if (typeof value !== 'string') return embindToWireType(destructors, value);
      const length = value.length;
      let ptr = 0;
      if (length <= 64) {
        ptr = _malloc(4 + length + 1);
        const start = ptr + 4;
        for (let i = 0; i < length; i++) {
          const code = value.charCodeAt(i);
          if (code >= 0x80) {
            _free(ptr);
            return embindToWireType(destructors, value);
          }
          HEAPU8[start + i] = code;
        }
        HEAPU32[ptr >> 2] = length;
        HEAPU8[start + length] = 0;
      } else if (encoder && wellFormed && value.isWellFormed()) {
        const room = length * 3;
        ptr = _malloc(4 + room + 1);
        const { written } = encoder.encodeInto(value, HEAPU8.subarray(ptr + 4, ptr + 4 + room));
        HEAPU32[ptr >> 2] = written;
        HEAPU8[ptr + 4 + written] = 0;
      } else {
        return embindToWireType(destructors, value);
      }
      if (destructors !== null) destructors.push(_free, ptr);
      return ptr;
    };
  }
});
