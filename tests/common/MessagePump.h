// Runs the messages waiting for this thread's windows (a WM_QUIT among them is dropped).
#pragma once

void PumpMessages();
