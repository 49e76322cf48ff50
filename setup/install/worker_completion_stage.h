// How far the progress window's close handler has got. Close requests reach
// that handler from the user, from the worker, and again from inside the
// handler's own message loops (the stop question, the completion dialog); the
// stage lets only one of them run the completion sequence, exactly once.
#pragma once

enum class CompletionStage {
    Waiting,     // the worker runs or has not yet asked to close
    Asking,      // the stop question is on the screen
    Completing,  // the sequence is under way
    Done,        // the sequence has run; the setup is ending
};

// Back to Waiting whenever a worker starts.
extern CompletionStage TheCompletionStage;
