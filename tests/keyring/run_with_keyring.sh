#!/bin/sh
# Runs a command against a throwaway Secret Service: a private D-Bus session bus with an unlocked
# gnome-keyring daemon whose home, config, data, cache and runtime folders live in a temporary
# folder that is removed afterwards. The user's own keyring and session bus are never touched.
# The temporary folder is passed on as VELINORA_KEYRING_ROOT.
set -u

if [ "$#" -eq 0 ]; then
    echo "usage: $0 command [arguments...]" >&2
    exit 2
fi
for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "run_with_keyring: '$tool' is not installed (Debian packages dbus-daemon, dbus-bin, gnome-keyring)" >&2
        exit 1
    fi
done

root=$(mktemp -d "${TMPDIR:-/tmp}/velinora-keyring.XXXXXX") || exit 1
trap 'rm -rf "$root"' EXIT
trap 'exit 130' INT TERM
mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/runtime"
chmod 700 "$root" "$root/runtime"

export HOME="$root/home"
export XDG_CONFIG_HOME="$root/config"
export XDG_DATA_HOME="$root/data"
export XDG_CACHE_HOME="$root/cache"
export XDG_RUNTIME_DIR="$root/runtime"
export VELINORA_KEYRING_ROOT="$root"
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
# No desktop hints: the credential store must pick the Secret Service.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID

dbus-run-session -- sh -c '
    # A keyring with an empty password is written unencrypted, so the throwaway keyring gets a
    # random one. The daemon stays in the foreground as our child, so it is stopped with us.
    password=$(od -An -N16 -tx1 /dev/urandom | tr -d " \n")
    printf %s "$password" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
    daemon=$!
    stop_daemon() { kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null; }
    # Wait (at most 10 s) until the daemon owns its bus name.
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
        tries=$((tries + 1))
        if [ "$tries" -ge 100 ] || ! kill -0 "$daemon" 2>/dev/null; then
            echo "run_with_keyring: gnome-keyring-daemon did not put the Secret Service (org.freedesktop.secrets) on the session bus" >&2
            stop_daemon
            exit 1
        fi
        sleep 0.1
    done
    "$@"
    status=$?
    stop_daemon
    exit "$status"
' run_with_keyring "$@"
status=$?
exit "$status"
