// The install worker: the setup's only background thread. It unpacks the
// product archive into InstallDir, gives the brand's files the brand's name,
// expands the directory archives and places the updater, then hands its
// outcome to the progress window's close handler.
#pragma once

#include "setup/install/progress_view.h"

// Clears InstallSucceeded, sets InstallRunning and starts the worker, whose
// handle goes to InstallThread. `view` must outlive the worker. Called once,
// from the first paint of the progress window.
void StartInstallWorker(ProgressView& view);

// Asks a running worker to stop and waits until its thread has ended, with
// the calling thread's windows still painting. The worker honours the request
// at its next step, record or piece of a record, and a decode under way ends
// within a stretch of data (worker_stop.h). Once this returns, the worker
// makes no further update, writes no further result and uses neither
// TheCompressor nor the workspace nor its window. Harmless when no worker
// runs or it has ended.
void StopInstallWorker();
