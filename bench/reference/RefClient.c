/* The reference client of figure B9: Debian's libvncclient on the same server and workload as
 * the viewer's client, with its encodings (ZRLE, Hextile, CopyRect, Raw) and pixel format
 * (32 bits, depth 24, 0x00RRGGBB little-endian). Prints the complete updates per second counted
 * for the given seconds after the first complete update.
 *   refclient PORT SECONDS */
#include <rfb/rfbclient.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>

static long long updates;
static double firstUpdate;

static double Now(void) {
    struct timeval t;
    gettimeofday(&t, NULL);
    return t.tv_sec + t.tv_usec / 1e6;
}

static void Finished(rfbClient* client) {
    (void)client;
    if (firstUpdate == 0)
        firstUpdate = Now();
    else
        ++updates;
}

static void Quiet(const char* format, ...) {
    (void)format;
}

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    double seconds = atof(argv[2]);
    rfbClientLog = Quiet;
    rfbClientErr = Quiet;
    rfbClient* client = rfbGetClient(8, 3, 4);
    client->serverHost = strdup("127.0.0.1");
    client->serverPort = atoi(argv[1]);
    client->appData.encodingsString = "zrle hextile copyrect raw";
    client->appData.useRemoteCursor = FALSE;
    client->canHandleNewFBSize = TRUE;
    client->format.redShift = 16;
    client->format.greenShift = 8;
    client->format.blueShift = 0;
    client->FinishedFrameBufferUpdate = Finished;
    if (!rfbInitClient(client, NULL, NULL)) {
        printf("-1\n");
        return 1;
    }
    double giveUp = Now() + seconds + 20;
    while (Now() < giveUp && (firstUpdate == 0 || Now() - firstUpdate < seconds)) {
        int n = WaitForMessage(client, 100000);
        if (n < 0 || (n > 0 && !HandleRFBServerMessage(client)))
            break;
    }
    printf("%.3f\n", firstUpdate == 0 ? -1.0 : updates / seconds);
    rfbClientCleanup(client);
    return 0;
}
