// FluidSynth, opened when a script first plays MIDI. Linked, the library and
// its own sound and file libraries (SDL, JACK, PulseAudio, libinstpatch…) were
// loaded and relocated at every start of every script.
#pragma once

#include <fluidsynth.h>

#include "platform/lazy_library.h"

namespace vel::media {

#define VEL_FLUID_FUNCTIONS(X)            \
    X(new_fluid_settings)                 \
    X(delete_fluid_settings)              \
    X(fluid_settings_setint)              \
    X(fluid_settings_setnum)              \
    X(new_fluid_synth)                    \
    X(delete_fluid_synth)                 \
    X(fluid_synth_sfload)                 \
    X(fluid_synth_write_s16)              \
    X(fluid_synth_noteon)                 \
    X(fluid_synth_noteoff)                \
    X(fluid_synth_key_pressure)           \
    X(fluid_synth_cc)                     \
    X(fluid_synth_program_change)         \
    X(fluid_synth_channel_pressure)       \
    X(fluid_synth_pitch_bend)             \
    X(fluid_synth_handle_midi_event)      \
    X(new_fluid_player)                   \
    X(delete_fluid_player)                \
    X(fluid_player_add)                   \
    X(fluid_player_play)                  \
    X(fluid_player_stop)                  \
    X(fluid_player_seek)                  \
    X(fluid_player_set_loop)              \
    X(fluid_player_get_status)            \
    X(fluid_player_get_current_tick)      \
    X(fluid_player_set_playback_callback) \
    X(fluid_midi_event_get_type)          \
    X(fluid_midi_event_get_channel)       \
    X(fluid_midi_event_get_key)           \
    X(fluid_midi_event_get_velocity)      \
    X(fluid_midi_event_get_control)       \
    X(fluid_midi_event_get_value)         \
    X(fluid_midi_event_get_program)       \
    X(fluid_midi_event_get_pitch)

// The functions this program calls, each typed as the library's header
// declares it.
struct FluidApi : LibraryTable {
    VEL_FLUID_FUNCTIONS(VEL_LIBRARY_SLOT)
};

// Opened on the first call; every function is there when `missing` is empty.
const FluidApi& fluid();

}  // namespace vel::media
