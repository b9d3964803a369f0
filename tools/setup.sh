# Sourced by tools/run and tools/test: makes sure the Debian packages of
# tools/packages.txt are there, installing what is missing when run as root.
kvx_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kvx_missing=()
while read -r pkg; do
  case "$pkg" in ''|'#'*) continue ;; esac
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    kvx_missing+=("$pkg")
  fi
done < "$kvx_root/tools/packages.txt"
if [ ${#kvx_missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "Installing: ${kvx_missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${kvx_missing[@]}"
  else
    echo "kvx needs these Debian packages; install them with:"
    echo "  sudo apt-get install ${kvx_missing[*]}"
    exit 1
  fi
fi
kvx_jobs="${KVX_JOBS:-$(nproc 2>/dev/null || echo 4)}"

# kvx_build DIR [cmake options...]: configure and build one tree (only the
# targets of KVX_TARGETS when that is set).
kvx_build() {
  local dir="$1"; shift
  cmake -S "$kvx_root" -B "$dir" "$@" >/dev/null || return 1
  local targets=()
  for t in ${KVX_TARGETS:-}; do targets+=(--target "$t"); done
  cmake --build "$dir" -j "$kvx_jobs" "${targets[@]}" || return 1
}
# kvx_refresh_play_data KIT PLAY: copies the kit's data set KIT into the
# folder PLAY the game plays on. What the player may have changed there, the
# configuration "karvane.cfg" and the option file "kvx.ini", is kept when it
# exists; the pilots, saved games, demos and screenshots are not kit files.
kvx_refresh_play_data() {
  local kit="$1" play="$2" file name
  mkdir -p "$play" || return 1
  for file in "$kit"/*; do
    name="$(basename "$file")"
    case "$name" in
      karvane.cfg|kvx.ini) [ -e "$play/$name" ] && continue ;;
    esac
    cp -a "$file" "$play/" || return 1
  done
}
# kvx_sound_device: true when SDL can reach a sound output here: a
# PulseAudio or PipeWire server, or an ALSA or OSS playback device this user
# may open. Without one SDL's ALSA driver fills the terminal with the sound
# library's errors before it gives up.
kvx_sound_device() {
  [ -n "${PULSE_SERVER:-}" ] && return 0
  [ -S "${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/pulse/native" ] && return 0
  local dev
  for dev in /dev/snd/pcmC*D*p /dev/dsp; do
    [ -c "$dev" ] && [ -w "$dev" ] && return 0
  done
  return 1
}
# The user-facing programs that tools/run builds with the game.
kvx_user_targets="kvx kvx-snapshot kvx-mveplay kvx-frameview kvx-autopilot demo_data"
# The options of the two trees; tools/run builds in the first one.
kvx_release_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVX_SANITIZE=OFF -DKVX_TESTS=ON -DKVX_BENCH=ON)
kvx_asan_options=(-DCMAKE_BUILD_TYPE=Debug -DKVX_SANITIZE=ON -DKVX_TESTS=ON -DKVX_BENCH=OFF)
