#!/usr/bin/env bash
# Drives the packaged bash completion as bash-completion loads it, against the packaged executable:
# completion.sh <completion file> <folder holding cambrel>. Prints what fails; status 1 if anything did.
set -uo pipefail
source /usr/share/bash-completion/bash_completion
source "$1"
PATH=$2:$PATH
failures=0

# COMP_WORDS as readline splits the line, "=" being a word break.
offers() {
  local want=$1; shift
  COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"; COMP_LINE=${COMP_LINE// = /=}; COMP_POINT=${#COMP_LINE}; COMPREPLY=()
  _cambrel cambrel "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  if [ "${COMPREPLY[*]}" != "$want" ]; then
    echo "'${COMP_WORDS[*]}' offers '${COMPREPLY[*]}', not '$want'"; failures=$((failures + 1))
  fi
}

offers "calc rates --help --version" cambrel ""
offers "--version" cambrel --v
offers "--from --to --json --on --help" cambrel calc --
offers "EUR" cambrel calc --from EU
offers "EUR" cambrel calc --from eu
offers "GBP GEL GGP GHS GIP GMD GNF GTQ GYD" cambrel calc --to G
offers "EUR,JEP EUR,JMD EUR,JOD EUR,JPY" cambrel calc --to = EUR,J
offers "" cambrel calc 5 ""
offers "--json --codes --on --series --from --to --csv --help" cambrel rates --
offers "EUR" cambrel rates --series eu
offers "--series" cambrel rates --se
[ "$failures" -eq 0 ]
