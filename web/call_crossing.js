// Linked into both modules with --post-js, so it runs inside the module's own scope before any function
// is registered. Two costs of every call between the core and JavaScript under embind 3.1.6 without eval:
//
// - Each bound function runs through one generic wrapper that copies `arguments`, resizes arrays and
//   builds a closure per call. This wrapper makes the same checks and conversions in the same order
//   without that work.
// - Each property name a C++ literal gives (obj.set("rows", ...)) is read byte by byte into a new
//   string, which the engine must then look up again as a key. A name already read at the same address
//   is handed back once its bytes still match, so no text that changed is ever reused.
craftInvokerFunction = (humanName, argTypes, classType, cppInvokerFunc, cppTargetFunc) => {
  if (argTypes.length < 2) {
    throwBindingError("argTypes array size mismatch! Must at least get return value and 'this' types!");
  }
  const isClassMethod = argTypes[1] !== null && classType !== null;
  const needsDestructorStack = argTypes.some((type, i) => i > 0 && type !== null && type.destructorFunction === undefined);
  const returnType = argTypes[0].name === 'void' ? null : argTypes[0];
  const thisType = argTypes[1];
  const paramTypes = argTypes.slice(2);
  const count = paramTypes.length;
  crossingsTaken.invoker = true;
  return function (...args) {
    if (args.length !== count) {
      throwBindingError(`function ${humanName} called with ${args.length} arguments, expected ${count} args!`);
    }
    // Without a stack, as embind's own invoker passes: emptying a shared array cost more than the call.
    const destructors = needsDestructorStack ? [] : null;
    const thisWired = isClassMethod ? thisType.toWireType(destructors, this) : undefined;
    const wired = new Array(count);
    for (let i = 0; i < count; ++i) wired[i] = paramTypes[i].toWireType(destructors, args[i]);
    const rv = isClassMethod ? cppInvokerFunc(cppTargetFunc, thisWired, ...wired) : cppInvokerFunc(cppTargetFunc, ...wired);
    if (needsDestructorStack) {
      runDestructors(destructors);
    } else {
      if (isClassMethod && thisType.destructorFunction !== null) thisType.destructorFunction(thisWired);
      for (let i = 0; i < count; ++i) {
        if (paramTypes[i].destructorFunction !== null) paramTypes[i].destructorFunction(wired[i]);
      }
    }
    return returnType === null ? undefined : returnType.fromWireType(rv);
  };
};

{
  const names = new Map();
  const readName = getStringOrSymbol;
  getStringOrSymbol = (address) => {
    crossingsTaken.propertyName = true;
    const known = names.get(address);
    if (known !== undefined && emval_symbols[address] === undefined) {
      let i = 0;
      while (i < known.length && HEAPU8[address + i] === known.charCodeAt(i)) ++i;
      if (i === known.length && HEAPU8[address + i] === 0) return known;
    }
    const name = readName(address);
    if (typeof name === 'string' && name.length <= 64) {
      // Texts built at run time pass through here too; a bound keeps them from piling up.
      if (names.size >= 1024) names.clear();
      names.set(address, name);
    }
    return name;
  };
}

// A JavaScript function called from C++ (val's call operator) has its arguments' types looked up by
// number, each failure message "parameter i" built as a new string, on every call. Each signature's
// list of types is a static array at one address, so the types found there once are kept.
{
  const lookUpTypes = __emval_lookupTypes;
  const known = new Map();
  __emval_lookupTypes = (argCount, argTypes) => {
    crossingsTaken.typeLookup = true;
    let types = known.get(argTypes);
    if (types === undefined || types.length !== argCount) {
      types = lookUpTypes(argCount, argTypes);
      known.set(argTypes, types);
    }
    return types;
  };
}
