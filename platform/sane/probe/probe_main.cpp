// The device probe: lists the devices the scanner library finds with the configuration it is
// given, one line each ("D", name, vendor, model and type, separated by tabs), then "E". The
// scanner service runs one per backend, so that a backend that takes long to answer (a network
// scanner out of reach) holds up nothing but itself.
#include <sane/sane.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

std::string clean(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

}  // namespace

int main()
{
    // A probe never outlives the program that asked, nor waits on a backend for ever.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1) return 1;
    alarm(300);
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) {
        std::puts("E");
        return 1;
    }
    const SANE_Device** devices = nullptr;
    if (sane_get_devices(&devices, SANE_FALSE) == SANE_STATUS_GOOD && devices) {
        for (int i = 0; devices[i]; ++i)
            std::printf("D\t%s\t%s\t%s\t%s\n", clean(devices[i]->name).c_str(), clean(devices[i]->vendor).c_str(),
                        clean(devices[i]->model).c_str(), clean(devices[i]->type).c_str());
    }
    std::puts("E");
    std::fflush(stdout);
    sane_exit();
    return 0;
}
