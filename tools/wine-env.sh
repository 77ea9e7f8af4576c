# Sourced by the Wine scripts: one project-local prefix, code page 932, quiet Wine.
NERIX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${NERIX_WINEPREFIX:-$NERIX_ROOT/build/wineprefix}"
export WINEARCH=win64
export LC_ALL=ja_JP.UTF-8
export WINEDEBUG="${NERIX_WINEDEBUG:--all}"
# No Mono or Gecko installers, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The component reaches nothing but loopback from here: the tests, make run and the benchmarks.
export NERIX_COMPONENT_LOOPBACK_ONLY=1
