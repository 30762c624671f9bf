# Deployment settings: compiled in, documented in the README, overridden with -D at configure time.

set(CAMBREL_MAKER_NAME "Cambrel Software" CACHE STRING "The maker's name (company, licence notice)")
set(CAMBREL_MAKER_DOMAIN "cambrel.app" CACHE STRING "The maker's web domain (authors, identifier)")
set(CAMBREL_MAKER_SITE "https://cambrel.app" CACHE STRING "The maker's web site (product, privacy and contact pages)")
set(CAMBREL_RATES_URL "https://rates.cambrel.app" CACHE STRING "Address of the rates relay (GET <address>/latest.json)")

# Desktop host. The identifier is the maker's domain reversed followed by "cambrel"; it names the web
# view's data folder, so changing it starts users with empty saved state.
string(REPLACE "." ";" _cambrel_domain_parts "${CAMBREL_MAKER_DOMAIN}")
list(REVERSE _cambrel_domain_parts)
list(JOIN _cambrel_domain_parts "." _cambrel_reversed_domain)
set(CAMBREL_IDENTIFIER "${_cambrel_reversed_domain}.cambrel" CACHE STRING "Application identifier (reverse domain)")
set(CAMBREL_LEGAL_NOTICE "Copyright © ${CAMBREL_MAKER_NAME}" CACHE STRING "Legal notice line of the executable")

# The three origins the page may fetch rates from. The relay's is the origin of CAMBREL_RATES_URL,
# which the host hands to the page, so it is derived here and nowhere else.
if(NOT CAMBREL_RATES_URL MATCHES "^https://[^/?#]+(/[^?#]*)?$")
  message(FATAL_ERROR "CAMBREL_RATES_URL must be an https address without query: ${CAMBREL_RATES_URL}")
endif()
string(REGEX MATCH "^https://[^/]+" _cambrel_relay_origin "${CAMBREL_RATES_URL}")
set(CAMBREL_RATES_MAKER_ORIGIN "https://api.${CAMBREL_MAKER_DOMAIN}" CACHE STRING "Origin of the maker's rates service (page policy)")
set(CAMBREL_RATES_PUBLIC_ORIGIN "https://open.er-api.com" CACHE STRING "Origin of the public exchange-rate service (page policy)")

# The page policy. The host adds 'self' and the script hashes to script-src on every HTML response;
# 'wasm-unsafe-eval' lets the page compile the WebAssembly core and allows no JavaScript eval.
# ipc: is the host's former command endpoint, which now refuses every request (commands are script messages).
# base-uri, object-src and form-action are closed: the host closes them on its own when a policy set here
# leaves them out. Every other response gets default-src 'none'.
set(_cambrel_policy
  "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; font-src 'self'; connect-src 'self' ipc: ${CAMBREL_RATES_MAKER_ORIGIN} ${_cambrel_relay_origin} ${CAMBREL_RATES_PUBLIC_ORIGIN}; script-src 'self' 'wasm-unsafe-eval'; base-uri 'none'; object-src 'none'; form-action 'none'")
# A policy derived on an earlier configure follows a changed address; one set by hand stays, also on
# the first configure.
if(DEFINED _CAMBREL_DERIVED_PAGE_POLICY AND CAMBREL_PAGE_POLICY STREQUAL "${_CAMBREL_DERIVED_PAGE_POLICY}")
  set(CAMBREL_PAGE_POLICY "${_cambrel_policy}" CACHE STRING "Content security policy of the interface" FORCE)
endif()
set(CAMBREL_PAGE_POLICY "${_cambrel_policy}" CACHE STRING "Content security policy of the interface")
set(_CAMBREL_DERIVED_PAGE_POLICY "${_cambrel_policy}" CACHE INTERNAL "")

# The page asks the relay for rates; a policy set by hand must let it, as any source of connect-src.
string(REGEX REPLACE "([][.*+?^$(){}|\\])" "\\\\\\1" _cambrel_relay_pattern "${_cambrel_relay_origin}")
if(NOT CAMBREL_PAGE_POLICY MATCHES "connect-src( [^;]*)? ${_cambrel_relay_pattern}( |;|$)")
  message(FATAL_ERROR "CAMBREL_PAGE_POLICY's connect-src does not allow the rates relay ${_cambrel_relay_origin}")
endif()
set(CAMBREL_TEST_TLS_CERTIFICATE "" CACHE STRING "Test builds only: a server certificate the web view accepts for the relay's host")

# Self-update. The endpoint serves the release manifest; the key is the Base64 of a minisign public
# key file (152 characters). Without a key the updater checks nothing: a build for release sets it.
# The CA bundle is for test builds only (a loopback server's throw-away CA); release builds leave it
# empty so that the system's trust store decides.
set(CAMBREL_UPDATE_ENDPOINT "https://${CAMBREL_MAKER_DOMAIN}/downloads/cambrel/latest.json"
  CACHE STRING "Release manifest of the self-updater (HTTPS)")
set(CAMBREL_UPDATE_PUBKEY "" CACHE STRING "Base64 of the minisign public key file releases are signed with")
set(CAMBREL_UPDATE_CA_BUNDLE "" CACHE STRING "Test builds only: the CA bundle the updater trusts instead of the system's")
set(CAMBREL_UPDATE_INSTALL_MODE "passive" CACHE STRING "Windows installer mode: passive, basicUi or quiet")
set(CAMBREL_UPDATE_INSTALLER_ARGS "" CACHE STRING "Extra installer arguments, separated by spaces")
