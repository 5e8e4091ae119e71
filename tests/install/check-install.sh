#!/usr/bin/env bash
# Installs the built program into a temporary prefix, as `cmake --install` does for a user, and
# checks the installed tree: the files, the desktop entry and the AppStream metainfo validate,
# a catalogue is known by the desktop as a file of the program's own type, which the desktop
# entry opens, and the installed program starts on its command line.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
# A home of its own: the installed program's first start copies its catalogues there, and the
# desktop's caches live there, so that two runs at once never meet.
export HOME="$prefix/home" XDG_CONFIG_HOME="$prefix/home/.config" XDG_CACHE_HOME="$prefix/home/.cache"
mkdir -p "$HOME"

cmake --install "$build" --prefix "$prefix" >/dev/null

app=org.tomekeep.Tomekeep
for file in bin/tomekeep \
    share/tomekeep/Tomekeep2000.mdb share/tomekeep/demo/Tomekeep2000.mdb \
    share/doc/tomekeep/help/contents.html \
    share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
    share/icons/hicolor/48x48/apps/$app.png share/icons/hicolor/128x128/apps/$app.png \
    share/icons/hicolor/256x256/apps/$app.png share/icons/hicolor/scalable/apps/$app.svg \
    share/mime/packages/$app.xml; do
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
xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/$app.svg"

# A catalogue has a file type of its own, which the desktop entry opens; an Access file is not
# claimed. The install brought the desktop's file type database of the prefix up to date.
type=application/x-tomekeep-catalogue
grep -qx "MimeType=$type;" "$prefix/share/applications/$app.desktop"
grep -q ":$type:Tomekeep2000.mdb" "$prefix/share/mime/globs2" || {
    echo "the file type database of the prefix does not know $type" >&2
    exit 1
}
if command -v gio >/dev/null; then
    # As a session that has the prefix in its search paths (a desktop entry counts only when its
    # program is on the PATH).
    export XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS="$prefix/share:/usr/share" PATH="$prefix/bin:$PATH"
    typeOf() { gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
    files="$(mktemp -d)"
    trap 'rm -rf "$prefix" "$files"' EXIT
    mkdir "$files/named" "$files/other"
    cp "$prefix/share/tomekeep/Tomekeep2000.mdb" "$files/named/Tomekeep2000.mdb"
    # Known by its content (the header's application id) under another name too.
    cp "$prefix/share/tomekeep/Tomekeep2000.mdb" "$files/other/renamed-catalogue"
    printf 'SQLite format 3\0' >"$files/other/plain-sqlite"
    head -c 4096 /dev/zero >>"$files/other/plain-sqlite"
    for file in named/Tomekeep2000.mdb other/renamed-catalogue; do
        found="$(typeOf "$files/$file")"
        if [[ "$found" != "$type" ]]; then
            echo "$file is taken for $found, not $type" >&2
            exit 1
        fi
    done
    if [[ "$(typeOf "$files/other/plain-sqlite")" == "$type" ]]; then
        echo "any SQLite file is taken for a catalogue" >&2
        exit 1
    fi
    # The file manager's Open: the installed desktop entry is the type's default program. The
    # answer is read whole before it is searched: grep -q leaving early would end gio with a
    # broken pipe, which pipefail counts as a failure.
    opener="$(gio mime "$type")"
    grep -q "^Default application for .*: $app.desktop" <<<"$opener" || {
        echo "no program opens $type" >&2
        exit 1
    }
fi

version="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/tomekeep" --version)"
grep -q "^Tomekeep " <<<"$version"
echo "installed tree checked in $prefix"
