#pragma once

#include "vocabulary/tick.h"

#include <chrono>

// How long reading the port may take, each limit inside the next: a read waits for its turn and
// the port within the wait limit; the asker waits for the read's answer within the answer limit,
// which adds room for a busy machine, and a tick's two reads fit in it; a read that has not come
// back for longer than many ticks is reported as hung.

// The longest a read waits, for its turn among copies and the port together.
inline constexpr std::chrono::microseconds ReadWaitLimit{5000};

// The longest an asker waits for the answer of a read: the read's own wait, and room for a busy
// machine, where the reader's thread may take a while to run. A read that hangs costs the tick this
// once.
inline constexpr std::chrono::milliseconds AnswerLimit{25};

// How often a copy that keeps its turn between close samples looks for other copies: a copy that
// starts waits no longer for its first turn.
inline constexpr std::chrono::milliseconds PresenceLook{50};

// A read that has not come back for this long is said to hang, with what helps.
inline constexpr std::chrono::seconds StallReportAfter{1};
// How often the report looks at the read under way.
inline constexpr std::chrono::milliseconds StallLookInterval{250};

static_assert(ReadWaitLimit < AnswerLimit, "an answer waits for the read's own wait");
static_assert(2 * AnswerLimit < Tick, "a tick's two reads end within the tick");
static_assert(PresenceLook <= Tick / 2, "a copy that starts reads within half a tick");
static_assert(StallLookInterval < StallReportAfter, "a stall is seen soon after it counts");
static_assert(10 * Tick <= StallReportAfter, "a stall has outlasted many ticks");
