# Size settings of the WebAssembly build: the shipped module is downloaded and compiled by every page load.
#
# Link-time optimisation lets the linker drop and merge across the core's libraries; it also makes a key
# press faster, as the hot path's small functions inline across them.
add_compile_options($<$<CONFIG:Release>:-flto>)
add_link_options($<$<CONFIG:Release>:-flto>)
# Nothing in the core asks for a type at run time, and run-time type names were a third of the module's
# data. Embind then identifies types by address instead of by name.
add_compile_options(-fno-rtti -DEMSCRIPTEN_HAS_UNBOUND_TYPE_NAMES=0)
add_link_options(-fno-rtti)
