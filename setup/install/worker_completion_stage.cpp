/*
 * Holds the program's single completion stage, which starts out as Waiting.
 */
#include "setup/install/worker_completion_stage.h"

CompletionStage TheCompletionStage = CompletionStage::Waiting;
