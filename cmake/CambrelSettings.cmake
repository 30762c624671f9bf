# Deployment settings: compiled in, documented in the README, overridden with -D at configure time.

set(CAMBREL_MAKER_NAME "Cambrel Software" CACHE STRING "The maker's name (company, licence notice)")
set(CAMBREL_MAKER_DOMAIN "cambrel.app" CACHE STRING "The maker's web domain (authors, identifier)")
set(CAMBREL_MAKER_SITE "https://cambrel.app" CACHE STRING "The maker's web site (product, privacy and contact pages)")
set(CAMBREL_RATES_URL "https://rates.cambrel.app" CACHE STRING "Address of the rates relay (GET <address>/latest.json)")
