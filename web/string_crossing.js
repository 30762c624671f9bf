// Linked into both modules with --post-js, so it runs inside the module's own scope. Embind 3.1.6 turns
// every std::string that crosses into JavaScript into a string with a byte-by-byte loop in JavaScript
// (looking for NULs) before decoding it, which was a third of a key press's time: the saved record alone
// is some 25 KB. This swaps in a decoder that gives the same string: the bytes as UTF-8, NULs kept,
// short ASCII texts built directly because TextDecoder's fixed cost outweighs them.
__ATPOSTRUN__.push(() => {
  if (!UTF8Decoder) return;
  for (const type of Object.values(registeredTypes)) {
    if (type.name !== 'std::string') continue;
    type.fromWireType = (value) => {
      const length = HEAPU32[value >> 2];
      const start = value + 4;
      let text = '';
      if (length <= 24) {
        for (let i = start; i < start + length; i++) {
          const byte = HEAPU8[i];
          if (byte >= 0x80) {
            text = UTF8Decoder.decode(HEAPU8.subarray(start, start + length));
            break;
          }
          text += String.fromCharCode(byte);
        }
      } else {
        text = UTF8Decoder.decode(HEAPU8.subarray(start, start + length));
      }
      _free(value);
      return text;
    };
  }
});
