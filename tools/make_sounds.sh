#!/usr/bin/env bash
# Synthesises every sound effect and the background music loop into content/sounds/.
#
# Usage: tools/make_sounds.sh [OUTPUT_DIR]      (default: content/sounds next to this script)
#
# Everything is built from sox's synth generators, so no samples are needed. The output is
# deterministic: -R fixes the random seed used by the noise and pluck generators and -D turns off
# dithering, so re-running writes byte-identical files. Files are 44.1 kHz mono 16-bit WAV, which
# SDL2_mixer loads without extra codecs. Effects are normalised to -6 dBFS peak, the music to -14.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/content/sounds}

if ! command -v sox >/dev/null; then
  echo "make_sounds: sox is not installed (tools/setup.sh installs it)" >&2
  exit 1
fi
mkdir -p "$out"

T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT

RATE=44100
SOX=(sox -R -D -V1)
# Intermediate files are 32-bit float so mixing never clips before the final normalise.
FMT=(-r "$RATE" -c 1 -e floating-point -b 32)

# gen OUT SYNTH-AND-EFFECT-ARGS...  — render a generator chain from nothing.
gen() {
  local dst=$1
  shift
  "${SOX[@]}" -r "$RATE" -c 1 -n "${FMT[@]}" "$dst" "$@"
}

# strike OUT LEN TYPE FREQ DECAY [EFFECTS...] — a struck tone: instant attack, then an
# exponential die-away that falls 100 dB over DECAY seconds, cut to LEN with a short fade so a
# tone still ringing at the cut does not click.
strike() {
  local dst=$1 len=$2 type=$3 freq=$4 decay=$5
  shift 5
  gen "$dst" synth "$len" "$type" "$freq" fade l 0.003 "$decay" "$decay" trim 0 "$len" \
    fade t 0 -0 "$(calc "$len < 0.09 ? $len / 3 : 0.03")" "$@"
}

# swell OUT LEN IN OUT GENERATOR... — a generator with half-sine fade-in and fade-out.
swell() {
  local dst=$1 len=$2 fin=$3 fout=$4
  shift 4
  gen "$dst" synth "$len" "$@" fade h "$fin" "$len" "$fout"
}

# mixat OUT VOL FILE DELAY [VOL FILE DELAY]... — mix parts, each starting DELAY seconds in.
mixat() {
  local dst=$1 i=0 args=()
  shift
  while (($#)); do
    "${SOX[@]}" "$2" "$T/_mix$i.wav" pad "$3" vol "$1"
    args+=("$T/_mix$i.wav")
    i=$((i + 1))
    shift 3
  done
  if ((${#args[@]} == 1)); then
    cp "${args[0]}" "$dst"
  else
    # The parts carry their own volume, so undo sox's default 1/n scaling of each input.
    local mixArgs=()
    for a in "${args[@]}"; do mixArgs+=(-v 1 "$a"); done
    "${SOX[@]}" -m "${mixArgs[@]}" "$dst"
  fi
}

# bell OUT FREQ LEN DECAY — a soft bell: fundamental plus two quieter, faster-fading partials.
bell() {
  local dst=$1 f=$2 len=$3 decay=$4
  strike "$dst.1.wav" "$len" sine "$f" "$decay"
  strike "$dst.2.wav" "$len" sine "$(calc "$f * 2")" "$(calc "$decay * 0.5")"
  strike "$dst.3.wav" "$len" sine "$(calc "$f * 3.01")" "$(calc "$decay * 0.3")"
  mixat "$dst" 1 "$dst.1.wav" 0 0.25 "$dst.2.wav" 0 0.08 "$dst.3.wav" 0
}

# Long steady sounds (hums, held chords) normalised to the same peak as a click would sound far
# louder, so no effect may be louder than this average level; those are turned down to it.
LOUDEST_RMS_DB=-16

# finish IN NAME — drop DC and rumble, soften the edges, normalise to -6 dBFS peak, cap the average loudness and
# write the final 16-bit file.
finish() {
  local rms gain
  "${SOX[@]}" "$1" "$T/_finish.wav" highpass 40 fade q 0.003 -0 0.012 norm -6
  rms=$(sox "$T/_finish.wav" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
  gain=$(calc "($LOUDEST_RMS_DB - ($rms)) < 0 ? $LOUDEST_RMS_DB - ($rms) : 0")
  "${SOX[@]}" "$T/_finish.wav" -r "$RATE" -c 1 -e signed-integer -b 16 "$out/$2.wav" gain "$gain"
}

calc() { awk "BEGIN { printf \"%.4f\", $1 }"; }

# hz NOTE — frequency of a note name such as C5, F#4 or Bb3 (A4 = 440 Hz).
hz() {
  local letter=${1:0:1} rest=${1:1} acc=0 base
  case $rest in
    '#'*) acc=1 rest=${rest:1} ;;
    b*) acc=-1 rest=${rest:1} ;;
  esac
  case $letter in
    C) base=0 ;; D) base=2 ;; E) base=4 ;; F) base=5 ;; G) base=7 ;; A) base=9 ;; B) base=11 ;;
    *) echo "make_sounds: bad note name '$1'" >&2; return 1 ;;
  esac
  calc "440 * 2 ^ ((($rest + 1) * 12 + $base + $acc - 69) / 12)"
}

# ---------------------------------------------------------------- shared building blocks

# Knock on wood: low thump with a hollow overtone and a breath of dull noise.
strike "$T/knock_a.wav" 0.14 sine 165 0.35 lowpass 1200
strike "$T/knock_b.wav" 0.14 sine 310 0.2
gen "$T/knock_c.wav" synth 0.14 brownnoise lowpass 700 fade l 0.001 0.25 0.25 trim 0 0.14
mixat "$T/knock.wav" 1 "$T/knock_a.wav" 0 0.45 "$T/knock_b.wav" 0 0.3 "$T/knock_c.wav" 0

# Frequency sweeps on triangle waves use linear "a:b" sweeps: sox's exponential "a/b" sweep
# turns a falling triangle into a flat DC line.

# Tiny click: a very short high blip over a softer body.
strike "$T/tick_a.wav" 0.04 sine 2200 0.05
strike "$T/tick_b.wav" 0.04 sine 900 0.07
mixat "$T/tick.wav" 0.6 "$T/tick_a.wav" 0 1 "$T/tick_b.wav" 0

# One long stretch of each noise colour; different sounds cut different slices out of it so
# repeated bursts do not sound identical.
gen "$T/pink.wav" synth 4 pinknoise
gen "$T/brown.wav" synth 4 brownnoise

# slice OUT SOURCE OFFSET LEN IN OUT [EFFECTS...] — a faded slice of a noise bed.
slice() {
  local dst=$1 src=$2 off=$3 len=$4 fin=$5 fout=$6
  shift 6
  "${SOX[@]}" "$src" "$dst" trim "$off" "$len" "$@" fade h "$fin" "$len" "$fout"
}

# bubble OUT FREQ LEN — a water bubble: a quick upward chirp that dies away.
bubble() {
  strike "$1" "$3" sine "$2/$(calc "$2 * 1.8")" "$(calc "$3 * 2.5")"
}

# bubbles LIST LEN VOL AT:FREQ... — bubbles of LEN seconds, each added at VOL to the mixat
# argument list named LIST, starting AT seconds in.
bubbles() {
  local -n list=$1
  local name=$1 len=$2 vol=$3 b
  shift 3
  for b in "$@"; do
    bubble "$T/bubble_${name}_${b/:/_}.wav" "${b#*:}" "$len"
    list+=("$vol" "$T/bubble_${name}_${b/:/_}.wav" "${b%%:*}")
  done
}

# ---------------------------------------------------------------- object sounds

# telephone: two warm trilled rings, ring-ring.
gen "$T/ring.wav" synth 0.38 sine 880 synth 0.38 sine mix 1109 \
  tremolo 17 90 lowpass 3000 fade h 0.02 0.38 0.08
mixat "$T/telephone.wav" 1 "$T/ring.wav" 0 1 "$T/ring.wav" 0.55
finish "$T/telephone.wav" telephone

# printer: two soft mechanical whirrs, each ending with a gentle paper chunk.
swell "$T/whirr1.wav" 0.32 0.05 0.08 triangle 150 synth 0.32 brownnoise mix
swell "$T/whirr2.wav" 0.32 0.05 0.08 triangle 168 synth 0.32 brownnoise mix
"${SOX[@]}" "$T/whirr1.wav" "$T/whirr1f.wav" lowpass 700 tremolo 24 70
"${SOX[@]}" "$T/whirr2.wav" "$T/whirr2f.wav" lowpass 700 tremolo 27 70
strike "$T/chunk.wav" 0.12 sine 110 0.3 lowpass 500
mixat "$T/printer.wav" 0.8 "$T/whirr1f.wav" 0 1 "$T/chunk.wav" 0.3 \
  0.8 "$T/whirr2f.wav" 0.48 1 "$T/chunk.wav" 0.78
finish "$T/printer.wav" printer

# lamp: switch click, then a small bright ping.
bell "$T/lamp_ping.wav" 1568 0.7 1.6
mixat "$T/lamp.wav" 0.5 "$T/tick.wav" 0 1 "$T/lamp_ping.wav" 0.03
"${SOX[@]}" "$T/lamp.wav" "$T/lamp_soft.wav" lowpass 5000
finish "$T/lamp_soft.wav" lamp

# flight_schedule: three-note rising announcement chime (E5 G5 C6).
bell "$T/fs1.wav" "$(hz E5)" 0.9 2.2
bell "$T/fs2.wav" "$(hz G5)" 0.9 2.2
bell "$T/fs3.wav" "$(hz C6)" 0.9 2.2
mixat "$T/flight_schedule.wav" 1 "$T/fs1.wav" 0 0.9 "$T/fs2.wav" 0.28 0.85 "$T/fs3.wav" 0.56
finish "$T/flight_schedule.wav" flight_schedule

# coffee_pour: a soft stream with bubbles popping up at irregular moments.
slice "$T/stream.wav" "$T/pink.wav" 0.2 1.3 0.15 0.45 lowpass 900 highpass 200 tremolo 7 30
coffee=("$T/coffee.wav" 0.35 "$T/stream.wav" 0)
bubbles coffee 0.06 0.8 0.10:420 0.22:520 0.31:380 0.45:600 0.52:460 0.66:540 0.78:400 0.86:650 \
  0.98:480 1.08:560
mixat "${coffee[@]}"
finish "$T/coffee.wav" coffee_pour

# walk_through: a soft airy whoosh that swells and passes, with a faint falling body tone.
slice "$T/whoosh_n.wav" "$T/pink.wav" 1.6 0.9 0.4 0.5 lowpass 1400 highpass 150
swell "$T/whoosh_t.wav" 0.9 0.4 0.5 sine 220/130
mixat "$T/walk_through.wav" 1 "$T/whoosh_n.wav" 0 0.12 "$T/whoosh_t.wav" 0
finish "$T/walk_through.wav" walk_through

# bag_error: a gentle low "uh-oh" boop, two falling triangle tones.
swell "$T/uh.wav" 0.2 0.01 0.06 triangle 330:300
swell "$T/oh.wav" 0.36 0.01 0.2 triangle 247:220
"${SOX[@]}" "$T/uh.wav" "$T/oh.wav" "$T/uhoh.wav" lowpass 1200
finish "$T/uhoh.wav" bag_error

# photo_click: shutter click-clack, then a quiet film-wind whirr.
slice "$T/shut_n.wav" "$T/pink.wav" 2.3 0.03 0.0005 0.025 highpass 1000 lowpass 5000
strike "$T/shut1.wav" 0.04 sine 1800 0.08
strike "$T/shut2.wav" 0.04 sine 1400 0.08
swell "$T/wind.wav" 0.25 0.03 0.1 sine 600/900
"${SOX[@]}" "$T/wind.wav" "$T/windf.wav" tremolo 40 80 lowpass 2000
mixat "$T/photo.wav" 0.5 "$T/shut_n.wav" 0 1 "$T/shut1.wav" 0 \
  0.4 "$T/shut_n.wav" 0.09 0.8 "$T/shut2.wav" 0.09 0.25 "$T/windf.wav" 0.16
finish "$T/photo.wav" photo_click

# flush: swirling water with a falling, gurgling tone.
slice "$T/swirl.wav" "$T/pink.wav" 0.5 1.5 0.1 0.7 lowpass 1200 highpass 150 tremolo 3 60
swell "$T/gurgle.wav" 1.5 0.1 0.7 sine 700/180
"${SOX[@]}" "$T/gurgle.wav" "$T/gurglef.wav" tremolo 14 70
mixat "$T/flush.wav" 1 "$T/swirl.wav" 0 0.4 "$T/gurglef.wav" 0
finish "$T/flush.wav" flush

# cabin: a short ratcheting door creak, then a soft knock as it settles.
swell "$T/creak.wav" 0.55 0.08 0.2 triangle 300:380
"${SOX[@]}" "$T/creak.wav" "$T/creakf.wav" tremolo 30 90 lowpass 1500
mixat "$T/cabin.wav" 0.7 "$T/creakf.wav" 0 1 "$T/knock.wav" 0.62
finish "$T/cabin.wav" cabin

# click: the tiny click on its own.
finish "$T/tick.wav" click

# oxygen_click: a valve click followed by a gentle hiss of air.
slice "$T/hiss.wav" "$T/pink.wav" 2.6 0.6 0.04 0.45 highpass 1800 lowpass 6000
strike "$T/valve.wav" 0.05 sine 1500 0.08
mixat "$T/oxygen.wav" 1 "$T/valve.wav" 0 0.5 "$T/hiss.wav" 0.02
finish "$T/oxygen.wav" oxygen_click

# candy_machine: sweets rattling down the chute, then a happy ding.
candy=("$T/candy.wav")
i=0
for c in 0:1100 0.07:1350 0.13:950 0.22:1250 0.27:1500 0.36:1000 0.42:1300 0.50:1150 0.55:1450; do
  strike "$T/rat$i.wav" 0.035 sine "${c#*:}" 0.08
  candy+=(0.6 "$T/rat$i.wav" "${c%%:*}")
  i=$((i + 1))
done
bell "$T/candy_ding.wav" "$(hz C6)" 0.7 1.8
candy+=(1 "$T/candy_ding.wav" 0.7)
mixat "${candy[@]}"
finish "$T/candy.wav" candy_machine

# curtain: a soft fabric swish with a gentle ripple.
slice "$T/curtain.wav" "$T/pink.wav" 3.1 0.55 0.18 0.32 highpass 700 lowpass 3500 tremolo 9 35
finish "$T/curtain.wav" curtain

# door: knock, knock, knock.
mixat "$T/door.wav" 1 "$T/knock.wav" 0 0.85 "$T/knock.wav" 0.2 0.9 "$T/knock.wav" 0.4
finish "$T/door.wav" door

# drink: gulp-gulp, two round upward chirps with a low body.
swell "$T/gulp_t.wav" 0.11 0.01 0.05 sine 180/420
slice "$T/gulp_n.wav" "$T/brown.wav" 1.0 0.11 0.01 0.05 lowpass 300
mixat "$T/gulp.wav" 1 "$T/gulp_t.wav" 0 0.3 "$T/gulp_n.wav" 0
"${SOX[@]}" "$T/gulp.wav" "$T/gulpf.wav" lowpass 900
mixat "$T/drink.wav" 1 "$T/gulpf.wav" 0 0.9 "$T/gulpf.wav" 0.36
finish "$T/drink.wav" drink

# eat: munch-munch, each munch two short grainy crunches cut from different noise.
eat=("$T/eat.wav")
i=0
for m in 0:0.3 0.07:1.1 0.34:1.7 0.42:2.2; do
  "${SOX[@]}" "$T/brown.wav" "$T/crunch$i.wav" trim "${m#*:}" 0.1 highpass 600 lowpass 3000 \
    tremolo 45 85 fade l 0.002 0.3 0.3 trim 0 0.1
  eat+=(1 "$T/crunch$i.wav" "${m%%:*}")
  i=$((i + 1))
done
mixat "${eat[@]}"
finish "$T/eat.wav" eat

# plane_starting: engines spooling up, a rising hum with a soft rumble.
swell "$T/eng1.wav" 1.6 0.5 0.35 triangle 70:190
swell "$T/eng2.wav" 1.6 0.5 0.35 sine 140/380
slice "$T/rumble.wav" "$T/brown.wav" 2.0 1.6 0.5 0.35 lowpass 400
mixat "$T/plane.wav" 1 "$T/eng1.wav" 0 0.4 "$T/eng2.wav" 0 0.3 "$T/rumble.wav" 0
"${SOX[@]}" "$T/plane.wav" "$T/planef.wav" tremolo 8 15 lowpass 900
finish "$T/planef.wav" plane_starting

# fasten_your_belt: the cabin ding-dong, a high bell falling a major third.
bell "$T/ding.wav" "$(hz G5)" 1.0 2.4
bell "$T/dong.wav" "$(hz Eb5)" 1.0 2.6
mixat "$T/belt.wav" 1 "$T/ding.wav" 0 1 "$T/dong.wav" 0.45
finish "$T/belt.wav" fasten_your_belt

# take_your_ticket: a ding, then the ticket rustling out.
bell "$T/tk_ding.wav" "$(hz A5)" 0.6 1.5
slice "$T/paper.wav" "$T/pink.wav" 1.2 0.3 0.05 0.2 highpass 1500 lowpass 6000 tremolo 30 60
mixat "$T/ticket.wav" 1 "$T/tk_ding.wav" 0 0.6 "$T/paper.wav" 0.45
finish "$T/ticket.wav" take_your_ticket

# vacuum_cleaner: a soft two-second hum that winds up a little, with a breathy top.
swell "$T/vac1.wav" 2.0 0.35 0.45 triangle 100:120
swell "$T/vac2.wav" 2.0 0.35 0.45 sine 200/240
slice "$T/vac_n.wav" "$T/pink.wav" 0.8 2.0 0.35 0.45 highpass 800 lowpass 2500
mixat "$T/vac.wav" 1 "$T/vac1.wav" 0 0.4 "$T/vac2.wav" 0 0.25 "$T/vac_n.wav" 0
"${SOX[@]}" "$T/vac.wav" "$T/vacf.wav" tremolo 5 15 lowpass 1500
finish "$T/vacf.wav" vacuum_cleaner

# juicer: a bright little motor whirring for two seconds, with juice gurgling through it; faded
# at both ends so it loops softly while the juicer runs.
swell "$T/jm1.wav" 2.0 0.25 0.3 sawtooth 310:330
swell "$T/jm2.wav" 2.0 0.25 0.3 sine 620:660
"${SOX[@]}" -m -v 0.5 "$T/jm1.wav" -v 0.3 "$T/jm2.wav" "$T/jm.wav" lowpass 1800 tremolo 11 35
slice "$T/jslosh.wav" "$T/pink.wav" 1.9 2.0 0.25 0.3 lowpass 700 highpass 150 tremolo 3 50
juicer=("$T/juicer.wav" 0.7 "$T/jm.wav" 0 0.5 "$T/jslosh.wav" 0)
bubbles juicer 0.05 0.5 0.18:520 0.34:640 0.57:480 0.81:700 0.96:560 1.22:620 1.40:500 1.63:680
mixat "${juicer[@]}"
finish "$T/juicer.wav" juicer

# token: coin clink-clink, inharmonic metallic partials that die away fast.
clink() {
  local dst=$1 f=$2
  strike "$dst.a.wav" 0.4 sine "$f" 1.0
  strike "$dst.b.wav" 0.4 sine "$(calc "$f * 2.39")" 0.6
  strike "$dst.c.wav" 0.4 sine "$(calc "$f * 3.41")" 0.4
  mixat "$dst" 1 "$dst.a.wav" 0 0.5 "$dst.b.wav" 0 0.25 "$dst.c.wav" 0
}
clink "$T/clink1.wav" 1800
clink "$T/clink2.wav" 1600
mixat "$T/token.wav" 1 "$T/clink1.wav" 0 0.6 "$T/clink2.wav" 0.09
"${SOX[@]}" "$T/token.wav" "$T/tokenf.wav" lowpass 7000
finish "$T/tokenf.wav" token

# select_item: a round "bloop" pop with a little overtone.
strike "$T/sel1.wav" 0.12 sine 260/820 0.3
strike "$T/sel2.wav" 0.12 triangle 520:1640 0.2
mixat "$T/select.wav" 1 "$T/sel1.wav" 0 0.15 "$T/sel2.wav" 0
finish "$T/select.wav" select_item

# painting: two soft brush strokes.
slice "$T/stroke1.wav" "$T/pink.wav" 0.9 0.35 0.12 0.22 highpass 400 lowpass 2500 tremolo 14 30
slice "$T/stroke2.wav" "$T/pink.wav" 2.9 0.4 0.12 0.25 highpass 400 lowpass 2500 tremolo 12 30
mixat "$T/painting.wav" 1 "$T/stroke1.wav" 0 0.85 "$T/stroke2.wav" 0.38
finish "$T/painting.wav" painting

# tissue_out: a light papery pull that rises and stops with a tiny flick.
slice "$T/tissue_n.wav" "$T/pink.wav" 3.4 0.45 0.25 0.12 highpass 2000 lowpass 7000 tremolo 35 55
swell "$T/flick.wav" 0.08 0.01 0.05 sine 700/1400
mixat "$T/tissue.wav" 1 "$T/tissue_n.wav" 0 0.15 "$T/flick.wav" 0.37
finish "$T/tissue.wav" tissue_out

# tv_clicked: power-on blip, then a bright four-note jingle (C5 E5 G5 C6).
strike "$T/tv_blip.wav" 0.07 sine 1320 0.2
tv=("$T/tv.wav" 0.6 "$T/tick.wav" 0 0.7 "$T/tv_blip.wav" 0.01)
i=0
for n in 0.14:C5:0.35 0.27:E5:0.35 0.40:G5:0.35 0.53:C6:0.45; do
  IFS=: read -r at note len <<<"$n"
  strike "$T/tvn$i.wav" "$len" triangle "$(hz "$note")" "$(calc "$len * 2.5")" lowpass 3000
  tv+=(0.8 "$T/tvn$i.wav" "$at")
  i=$((i + 1))
done
mixat "${tv[@]}"
finish "$T/tv.wav" tv_clicked

# ---------------------------------------------------------------- garden and flower shop

# balloon: a light airy whoosh that rises as the balloon floats off, with a soft upward whistle.
slice "$T/bl_air.wav" "$T/pink.wav" 1.6 0.9 0.15 0.5 highpass 600 lowpass 4000
swell "$T/bl_tone.wav" 0.9 0.1 0.5 sine 500/1300
mixat "$T/balloon.wav" 1 "$T/bl_air.wav" 0 0.25 "$T/bl_tone.wav" 0
finish "$T/balloon.wav" balloon

# flower_pop: two quick bright bloops, as if the flower pops open.
strike "$T/fp1.wav" 0.12 sine 520/1040 0.3
strike "$T/fp2.wav" 0.16 sine 780/1560 0.35
mixat "$T/flowerp.wav" 1 "$T/fp1.wav" 0 0.8 "$T/fp2.wav" 0.09
finish "$T/flowerp.wav" flower_pop

# swing: one soft wooden creak on each way of a two-second swing, so it loops with the swing.
swell "$T/cr1.wav" 0.35 0.08 0.2 triangle 210:260 tremolo 30 60 lowpass 1400
swell "$T/cr2.wav" 0.35 0.08 0.2 triangle 240:200 tremolo 28 60 lowpass 1400
gen "$T/swsil.wav" synth 2.0 sine 440 vol 0
mixat "$T/swing.wav" 0 "$T/swsil.wav" 0 0.6 "$T/cr1.wav" 0.3 0.5 "$T/cr2.wav" 1.3
finish "$T/swing.wav" swing

# fountain: a steady splashing stream with bubbles, faded at both ends so it loops softly.
slice "$T/ft_bed.wav" "$T/pink.wav" 0.2 3.0 0.3 0.3 highpass 300 lowpass 3500 tremolo 6 25
bubble "$T/ft_b1.wav" 600 0.07
bubble "$T/ft_b2.wav" 720 0.06
bubble "$T/ft_b3.wav" 520 0.08
mixat "$T/fountain.wav" 0.7 "$T/ft_bed.wav" 0 0.3 "$T/ft_b1.wav" 0.5 0.3 "$T/ft_b2.wav" 1.4 \
  0.3 "$T/ft_b3.wav" 2.2
finish "$T/fountain.wav" fountain

# bin: the lid clonks, then a happy gulp as the bin swallows the rubbish.
strike "$T/bn_clonk.wav" 0.2 sine 180 0.4 lowpass 1500
strike "$T/bn_gulp.wav" 0.18 sine 300/700 0.3
mixat "$T/bin.wav" 1 "$T/bn_clonk.wav" 0 0.6 "$T/bn_gulp.wav" 0.22
finish "$T/bin.wav" bin

# mud: a wet, squelchy splat.
slice "$T/md_n.wav" "$T/brown.wav" 2.2 0.3 0.01 0.25 lowpass 900
strike "$T/md_t.wav" 0.25 sine 220/90 0.4
mixat "$T/mud.wav" 1 "$T/md_n.wav" 0 0.6 "$T/md_t.wav" 0
finish "$T/mud.wav" mud

# ---------------------------------------------------------------- drop clicks

# 1: a round upward pop.
strike "$T/drop1.wav" 0.07 sine 300/750 0.2
finish "$T/drop1.wav" drop_click_1
# 2: a watery plop, falling then a tiny bubble.
strike "$T/drop2a.wav" 0.09 sine 600/220 0.25
bubble "$T/drop2b.wav" 900 0.04
mixat "$T/drop2.wav" 1 "$T/drop2a.wav" 0 0.3 "$T/drop2b.wav" 0.05
finish "$T/drop2.wav" drop_click_2
# 3: a light wooden click.
strike "$T/drop3a.wav" 0.05 sine 1250 0.12
strike "$T/drop3b.wav" 0.05 sine 2600 0.06
mixat "$T/drop3.wav" 1 "$T/drop3a.wav" 0 0.3 "$T/drop3b.wav" 0
finish "$T/drop3.wav" drop_click_3
# 4: a soft low tock.
strike "$T/drop4a.wav" 0.09 triangle 520:480 0.2 lowpass 1800
strike "$T/drop4b.wav" 0.07 sine 150 0.2
mixat "$T/drop4.wav" 1 "$T/drop4a.wav" 0 0.6 "$T/drop4b.wav" 0
finish "$T/drop4.wav" drop_click_4

# ---------------------------------------------------------------- bucket and UI

# bucket: a muffled metal clunk, then water sloshing with a couple of bubbles.
bucket=("$T/bucket.wav")
i=0
for p in 240:1:1.5 577:0.6:1.1 1003:0.35:0.8 1510:0.2:0.6; do
  IFS=: read -r f v d <<<"$p"
  strike "$T/pail$i.wav" 0.9 sine "$f" "$d"
  bucket+=("$v" "$T/pail$i.wav" 0)
  i=$((i + 1))
done
strike "$T/thud.wav" 0.1 sine 110 0.3
slice "$T/slosh.wav" "$T/pink.wav" 1.9 0.7 0.15 0.4 lowpass 800 highpass 150 tremolo 5 60
bubble "$T/bk_b1.wav" 450 0.06
bubble "$T/bk_b2.wav" 560 0.05
bucket+=(1 "$T/thud.wav" 0 0.8 "$T/slosh.wav" 0.25 0.4 "$T/bk_b1.wav" 0.4 0.35 "$T/bk_b2.wav" 0.6)
mixat "${bucket[@]}"
"${SOX[@]}" "$T/bucket.wav" "$T/bucketf.wav" lowpass 3000
finish "$T/bucketf.wav" bucket

# button_press: a short, higher tap pop than select_item.
strike "$T/button.wav" 0.06 sine 700/1100 0.15
finish "$T/button.wav" button_press

# ---------------------------------------------------------------- rewards

# chord LIST LEN IN OUT TYPE VOL AT NOTE... — a held chord: each note swelled in and out and
# added to the mixat argument list named LIST, starting AT seconds in.
chord() {
  local -n list=$1
  local len=$2 fin=$3 fout=$4 type=$5 vol=$6 at=$7 n
  shift 7
  for n in "$@"; do
    swell "$T/chord_${type}_${at}_$n.wav" "$len" "$fin" "$fout" "$type" "$(hz "$n")"
    list+=("$vol" "$T/chord_${type}_${at}_$n.wav" "$at")
  done
}

# star: a sparkling run up a C major arpeggio with a shimmer.
star=("$T/star.wav")
i=0
for n in 0:C6 0.06:E6 0.12:G6 0.18:C7 0.24:E7; do
  strike "$T/spark$i.wav" 0.6 sine "$(hz "${n#*:}")" 1.4
  star+=(0.8 "$T/spark$i.wav" "${n%%:*}")
  i=$((i + 1))
done
mixat "${star[@]}"
"${SOX[@]}" "$T/star.wav" "$T/starf.wav" tremolo 12 40 lowpass 6000
finish "$T/starf.wav" star

# gift_open: ta-da — a short G chord, then a held, gently wavering C chord.
gift=("$T/gift.wav")
for n in G4 B4 D5 G5; do
  strike "$T/ta_$n.wav" 0.16 triangle "$(hz "$n")" 0.5
  gift+=(0.5 "$T/ta_$n.wav" 0)
done
chord gift 1.0 0.01 0.55 triangle 0.5 0.18 C5 E5 G5 C6
mixat "${gift[@]}"
"${SOX[@]}" "$T/gift.wav" "$T/giftf.wav" tremolo 6 20 lowpass 3500
finish "$T/giftf.wav" gift_open

# achievement: a little horn fanfare — rising G C E G, then a held C major chord.
fan=("$T/fanfare.wav")
for n in 0:G4:0.12 0.13:C5:0.12 0.26:E5:0.12 0.39:G5:0.3; do
  IFS=: read -r at note len <<<"$n"
  swell "$T/fan_$note.wav" "$len" 0.015 0.05 sawtooth "$(hz "$note")"
  fan+=(0.7 "$T/fan_$note.wav" "$at")
done
chord fan 0.8 0.02 0.45 sawtooth 0.35 0.72 C5 E5 G5 C6
mixat "${fan[@]}"
# The low-pass keeps only the lowest few harmonics: a mellow horn, not a buzzy saw.
"${SOX[@]}" "$T/fanfare.wav" "$T/fanfaref.wav" lowpass 1600 lowpass 2500
finish "$T/fanfaref.wav" achievement

# ---------------------------------------------------------------- maternity ward
# monitor_beep: one soft heartbeat beep and a rest; it loops while the monitor runs.
swell "$T/beep_tone.wav" 0.12 0.01 0.04 sine 988
gen "$T/beep_rest.wav" synth 0.68 sine 440 vol 0
"${SOX[@]}" "$T/beep_tone.wav" "$T/beep_rest.wav" "$T/monitor_beep.wav"
finish "$T/monitor_beep.wav" monitor_beep
# tap_water: water running into a basin; it loops while the tap is on.
slice "$T/run.wav" "$T/pink.wav" 1.0 1.6 0.05 0.05 lowpass 2200 highpass 300 tremolo 9 25
finish "$T/run.wav" tap_water
# rattle: a baby's rattle shaken three times.
rattle=("$T/rattle.wav")
i=0
for r in 0:0.05 0.04:0.3 0.16:0.05 0.2:0.4 0.33:0.05 0.37:0.5; do
  slice "$T/rt$i.wav" "$T/pink.wav" "$(calc "3.0 + ${r#*:}")" 0.05 0.002 0.04 highpass 2500 lowpass 7000
  rattle+=(0.8 "$T/rt$i.wav" "${r%%:*}")
  i=$((i + 1))
done
mixat "${rattle[@]}"
finish "$T/rattle.wav" rattle
# chimes OUT STEP LEN DECAY NOTE... — soft bells one after the other, STEP seconds apart.
chimes() {
  local dst=$1 step=$2 len=$3 decay=$4 i=0 parts=()
  shift 4
  for note in "$@"; do
    bell "$dst.$i.wav" "$(hz "$note")" "$len" "$decay"
    parts+=(0.8 "$dst.$i.wav" "$(calc "$i * $step")")
    i=$((i + 1))
  done
  mixat "$dst" "${parts[@]}"
}
# chime: a music-box twinkle for the cradle toys.
chimes "$T/chime.wav" 0.12 0.7 1.4 G5 B5 D6
finish "$T/chime.wav" chime
# star_submit: the star bar is full — bells climbing a C major chord to the top C.
chimes "$T/submit.wav" 0.09 0.9 1.6 C5 E5 G5 C6 E6
finish "$T/submit.wav" star_submit

# gift_pop: the gift box pops up — a round "bloop" rising quickly, with a light sparkle.
swell "$T/bloop.wav" 0.16 0.005 0.08 sine 260:720
strike "$T/popspark.wav" 0.4 sine "$(hz G6)" 0.9
mixat "$T/pop.wav" 1 "$T/bloop.wav" 0 0.35 "$T/popspark.wav" 0.1
finish "$T/pop.wav" gift_pop

# rustle: leaves brushing against each other.
slice "$T/rustle.wav" "$T/pink.wav" 3.3 0.35 0.05 0.2 highpass 1500 lowpass 6000 tremolo 22 70
finish "$T/rustle.wav" rustle
# cradle: a gentle wooden creak as the cradles start to rock.
swell "$T/rock.wav" 0.5 0.1 0.25 triangle 200:240
"${SOX[@]}" "$T/rock.wav" "$T/rockf.wav" tremolo 18 60 lowpass 900
finish "$T/rockf.wav" cradle
# newborn: a little lullaby phrase when the curtain opens on the baby.
chimes "$T/newborn.wav" 0.2 0.9 1.8 C5 E5 G5 E5 C6
finish "$T/newborn.wav" newborn

# ---------------------------------------------------------------- music loop

# 8 bars of 4/4 at 100 bpm (C G Am F | C G F G), 19.2 s. Note lengths are whole samples
# (a beat is exactly 26460), so every voice lines up with the loop length.
BEAT=26460
# voice OUT TYPE RELEASE "NOTE:BEATS ..." — a line of notes, each fading out over RELEASE of
# its own length so it ends in silence; "r" is a rest.
voice() {
  local dst=$1 type=$2 release=$3 parts=() i=0 note beats len
  for nb in $4; do
    note=${nb%%:*} beats=${nb#*:}
    len=$(awk "BEGIN { printf \"%d\", $beats * $BEAT }")
    if [ "$note" = r ]; then
      gen "$dst.$i.wav" synth "${len}s" sine 440 vol 0
    else
      gen "$dst.$i.wav" synth "${len}s" "$type" "$(hz "$note")" \
        fade h 0.012 "${len}s" "$(calc "$len / $RATE * $release")"
    fi
    parts+=("$dst.$i.wav")
    i=$((i + 1))
  done
  "${SOX[@]}" "${parts[@]}" "$dst"
}

voice "$T/melody.wav" triangle 0.8 "
  C5:0.5 E5:0.5 G5:1 E5:1 C5:1
  D5:1 B4:0.5 D5:0.5 G5:2
  A5:1 G5:0.5 E5:0.5 C5:1 E5:1
  F5:1 E5:1 D5:2
  E5:0.5 G5:0.5 C6:1 G5:1 E5:1
  D5:0.5 E5:0.5 F5:1 D5:1 B4:1
  A5:1 F5:1 C5:1 F5:1
  G5:1 F5:0.5 D5:0.5 B4:1 r:1"
voice "$T/arp.wav" pluck 0.9 "
  C3:1 G3:1 E4:1 G3:1   G2:1 D3:1 B3:1 D3:1
  A2:1 E3:1 C4:1 E3:1   F2:1 C3:1 A3:1 C3:1
  C3:1 G3:1 E4:1 G3:1   G2:1 D3:1 B3:1 D3:1
  F2:1 C3:1 A3:1 C3:1   G2:1 D3:1 B3:1 D3:1"
voice "$T/bass.wav" sine 0.7 "
  C2:2 C2:2 G2:2 G2:2 A2:2 A2:2 F2:2 F2:2
  C2:2 C2:2 G2:2 G2:2 F2:2 F2:2 G2:2 G2:2"
mixat "$T/song.wav" 0.55 "$T/melody.wav" 0 0.45 "$T/arp.wav" 0 0.35 "$T/bass.wav" 0
# Play the song twice through a small room and keep the second pass: its start already carries
# the reverb tail of the end, so the loop joins without a gap or click.
loopLen=$((32 * BEAT))
"${SOX[@]}" "$T/song.wav" "$T/song.wav" "$T/song2.wav" lowpass 4000 reverb 30 60 40 \
  trim "${loopLen}s" "${loopLen}s"
"${SOX[@]}" "$T/song2.wav" -r "$RATE" -c 1 -e signed-integer -b 16 "$out/music_loop.wav" norm -14

echo "make_sounds: wrote $(find "$out" -maxdepth 1 -name '*.wav' | wc -l) files to $out"
