#!/usr/bin/env bash
# Installs the built program into a temporary prefix, as `cmake --install` does for a user, and
# checks the installed tree: the files, the desktop entry and the AppStream metainfo validate,
# and the installed program starts on its command line.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

app=org.tomekeep.Tomekeep
for file in bin/tomekeep \
    share/tomekeep/Tomekeep2000.mdb share/tomekeep/demo/Tomekeep2000.mdb \
    share/doc/tomekeep/help/contents.html \
    share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
    share/icons/hicolor/48x48/apps/$app.png share/icons/hicolor/128x128/apps/$app.png \
    share/icons/hicolor/256x256/apps/$app.png; do
    if [[ ! -s "$prefix/$file" ]]; then
        echo "missing from the installed tree: $file" >&2
        exit 1
    fi
done
if [[ -e "$prefix/bin/Tomekeep2000.mdb" ]]; then
    echo "a catalogue was installed beside the program" >&2
    exit 1
fi

desktop-file-validate "$prefix/share/applications/$app.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" >/dev/null

# The desktop entry starts the installed program, whose icon is in the theme.
grep -qx "Exec=tomekeep %f" "$prefix/share/applications/$app.desktop"
grep -qx "Icon=$app" "$prefix/share/applications/$app.desktop"

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/tomekeep" --version | grep -q "^Tomekeep "
echo "installed tree checked in $prefix"
