// Discovery rounds: probe processes per backend, their answers, one entry per physical device.
#include "platform/sane/core/scan_discovery.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

namespace {

// At most this many probe processes run at once; start_more fills free slots as each one answers.
constexpr int probes_at_once = 4;

// One backend's probe in one round. It is shared between the round's list and the process's signal
// handlers, so it outlives a cleared list.
struct Probe {
    int round = 0;
    std::string backend;
    QProcess* process = nullptr;  // deletes itself once it has ended
    bool started = false;
    std::string output;
    bool done = false;
};

// round rises at each start so answers from probes of an earlier round are ignored. config is
// removed once every probe has answered.
struct Discovery {
    bool running = false;
    bool ran = false;
    std::vector<ScanDeviceInfo> devices;
    int round = 0;
    std::vector<std::shared_ptr<Probe>> probes;
    std::unique_ptr<QTemporaryDir> config;  // one folder per backend inside
    std::map<int, std::function<void()>> listeners;
    int next_listener = 1;
};

Discovery& discovery()
{
    // Allocated on first use and not deleted here.
    static Discovery* the_discovery = new Discovery;
    return *the_discovery;
}

// Copies the ids first and looks each one up again, so a listener removed during the call is
// skipped without breaking the loop. Listeners added meanwhile are not told this time.
void tell()
{
    // Listeners may go away while being told.
    std::vector<int> ids;
    for (const auto& [id, fn] : discovery().listeners) ids.push_back(id);
    for (int id : ids) {
        auto it = discovery().listeners.find(id);
        if (it != discovery().listeners.end()) it->second();
    }
}

std::string own_folder()
{
    // Folder of the binary holding scan_discovery_start, found with dladdr; "" when it cannot be
    // found or has no slash.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&scan_discovery_start), &info) || !info.dli_fname) return "";
    std::string path = info.dli_fname;
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::vector<std::string> config_dirs()
{
    // SANE_CONFIG_DIR is split on ':' with empty parts dropped. "." and "/etc/sane.d" are added
    // when the variable is unset or empty, or when it ends with ':'. "/opt/s:" gives /opt/s, . and
    // /etc/sane.d, while "/opt/s" gives only /opt/s.
    const char* value = std::getenv("SANE_CONFIG_DIR");
    std::vector<std::string> dirs;
    bool defaults = true;
    if (value && *value) {
        std::string text = value;
        defaults = text.back() == ':';
        std::stringstream parts(text);
        std::string part;
        while (std::getline(parts, part, ':'))
            if (!part.empty()) dirs.push_back(part);
    }
    if (defaults) {
        dirs.push_back(".");
        dirs.push_back("/etc/sane.d");
    }
    return dirs;
}

bool is_file(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool is_dir(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void read_names(const std::string& path, std::vector<std::string>* names)
{
    std::ifstream file(path);
    std::string line;
    static const std::regex valid("[A-Za-z0-9_-]+");
    // Takes the first word before any '#' and only when it is letters, digits, '_' or '-'. "abc #
    // note" gives abc, and names already listed are skipped.
    while (std::getline(file, line)) {
        line = line.substr(0, line.find('#'));
        std::stringstream words(line);
        std::string name;
        if (!(words >> name) || !std::regex_match(name, valid)) continue;
        if (std::find(names->begin(), names->end(), name) == names->end()) names->push_back(name);
    }
}

std::string lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The address part of a device name: a network address or a bus position, or "".
std::string address_of(const std::string& name)
{
    // Dotted IPv4, bracketed IPv6, a libusb bus and device pair, or a /dev path. The first match
    // is lowercased: "x:libusb:001:004" gives "libusb:001:004".
    static const std::regex address(R"((\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})|(\[[0-9a-fA-F:]+\])|(libusb:\d+:\d+)|(/dev/\S+))");
    std::smatch match;
    if (std::regex_search(name, match, address)) return lower(match.str());
    return "";
}

// A device reported by a probe joins the list, unless it is already there under another backend;
// a remembered device seen again takes the name it has now.
void add_device(ScanDeviceInfo found)
{
    Discovery& d = discovery();
    // A remembered entry with the same backend, vendor and model is replaced by the found one,
    // which clears remembered. A live entry with the same name or address makes the new one a
    // duplicate.
    for (ScanDeviceInfo& known : d.devices) {
        if (known.remembered && known.backend == found.backend && known.vendor == found.vendor &&
            known.model == found.model) {
            known = found;
            return;
        }
        if (!known.remembered && (known.name == found.name || scan_same_device(known, found))) return;
    }
    d.devices.push_back(found);
}

void parse(Probe* probe)
{
    std::stringstream lines(probe->output);
    std::string line;
    while (std::getline(lines, line)) {
        // Device lines look like "D\tabc:libusb:001:004\tV\tM\tflatbed". Missing fields become
        // empty through resize, and the backend is the name up to its first ':'.
        if (line.size() < 2 || line[0] != 'D' || line[1] != '\t') continue;
        std::vector<std::string> fields;
        std::stringstream parts(line.substr(2));
        std::string field;
        while (std::getline(parts, field, '\t')) fields.push_back(field);
        if (fields.empty() || fields[0].empty()) continue;
        fields.resize(4);
        ScanDeviceInfo device;
        device.name = fields[0];
        device.vendor = fields[1];
        device.model = fields[2];
        device.type = fields[3];
        device.backend = device.name.substr(0, device.name.find(':'));
        add_device(device);
    }
}

void start_more();

// The probe has answered (its process may still be ending, and goes once it has).
void finished(Probe* probe)
{
    // A probe of a round that was given up tells nothing.
    if (probe->done || probe->round != discovery().round) return;
    // Marked before parsing, so the later call from the process's finished signal returns at once.
    probe->done = true;
    parse(probe);
    // Fills the freed slot before checking, so the round ends only when no probe is left
    // unstarted.
    start_more();
    Discovery& d = discovery();
    bool all = std::all_of(d.probes.begin(), d.probes.end(), [](const auto& p) { return p->done; });
    if (all) {
        d.running = false;
        d.config.reset();
    }
    tell();
}

void start_probe(const std::shared_ptr<Probe>& probe)
{
    Discovery& d = discovery();
    // The backend's own folder holds a dll.conf naming only it and an empty dll.d, and it goes
    // ahead of the caller's SANE_CONFIG_DIR. With that unset, the trailing ':' keeps the defaults,
    // as config_dirs reads it.
    std::string folder = d.config->path().toStdString() + "/" + probe->backend;
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/dll.d").c_str(), 0700);
    std::ofstream(folder + "/dll.conf") << probe->backend << "\n";
    const char* original = std::getenv("SANE_CONFIG_DIR");
    std::string path = folder + ":" + (original && *original ? original : "");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SANE_CONFIG_DIR", QString::fromStdString(path));
    probe->started = true;
    probe->process = new QProcess;
    probe->process->setProcessEnvironment(environment);
    probe->process->setProcessChannelMode(QProcess::SeparateChannels);
    probe->process->setStandardErrorFile(QProcess::nullDevice());
    QProcess* process = probe->process;
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [probe, process] {
        probe->output += process->readAllStandardOutput().toStdString();
        // A line holding just "E" marks the answer complete, even before the process exits.
        if (probe->output.find("\nE\n") != std::string::npos || probe->output.rfind("E\n", 0) == 0) finished(probe.get());
    });
    // Collects what is left, answers if that has not happened yet, and clears the pointer so a
    // later round does not kill a deleted process.
    QObject::connect(process, &QProcess::finished, process, [probe, process] {
        probe->output += process->readAllStandardOutput().toStdString();
        finished(probe.get());
        probe->process = nullptr;
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [probe, process](QProcess::ProcessError error) {
        // Only a failure to start counts here; other errors are left to the finished handler.
        if (error != QProcess::FailedToStart) return;
        finished(probe.get());
        probe->process = nullptr;
        process->deleteLater();
    });
    probe->process->start(QString::fromStdString(own_folder() + "/qxsane-probe"), QStringList());
}

void start_more()
{
    Discovery& d = discovery();
    int active = 0;
    // Counts running probes, then starts unstarted ones in list order until probes_at_once run.
    for (const auto& probe : d.probes) active += probe->started && !probe->done;
    for (const auto& probe : d.probes) {
        if (active >= probes_at_once) break;
        if (!probe->done && !probe->started) {
            start_probe(probe);
            ++active;
        }
    }
}

}  // namespace

std::vector<std::string> scan_config_backends()
{
    std::vector<std::string> names;
    std::vector<std::string> dirs = config_dirs();
    // dll.conf comes from the first folder that has one, and the names in dll.d from the first
    // folder that has that directory. Files there are read sorted by name, hidden files skipped,
    // and names are merged without repeats.
    for (const std::string& dir : dirs)
        if (is_file(dir + "/dll.conf")) {
            read_names(dir + "/dll.conf", &names);
            break;
        }
    for (const std::string& dir : dirs) {
        std::string folder = dir + "/dll.d";
        if (!is_dir(folder)) continue;
        std::vector<std::string> files;
        if (DIR* handle = opendir(folder.c_str())) {
            while (dirent* entry = readdir(handle))
                if (entry->d_name[0] != '.') files.push_back(entry->d_name);
            closedir(handle);
        }
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) read_names(folder + "/" + file, &names);
        break;
    }
    return names;
}

bool scan_same_device(const ScanDeviceInfo& a, const ScanDeviceInfo& b)
{
    // Both names must have the same non-empty address; names without one never match.
    std::string address = address_of(a.name);
    return !address.empty() && address == address_of(b.name);
}

void scan_discovery_start(bool again)
{
    Discovery& d = discovery();
    // Does nothing while a round runs, or when one ran before and AGAIN is false.
    if (d.running || (d.ran && !again)) return;
    d.ran = true;
    // Remembered devices stay listed until found under their new names.
    std::vector<ScanDeviceInfo> kept;
    for (const ScanDeviceInfo& device : d.devices)
        if (device.remembered) kept.push_back(device);
    d.devices = kept;
    // Probes of an earlier round still running are ended; they report nothing more.
    for (const auto& probe : d.probes)
        if (probe->process) probe->process->kill();
    d.probes.clear();
    d.round++;
    d.config = std::make_unique<QTemporaryDir>();
    for (const std::string& backend : scan_config_backends()) {
        auto probe = std::make_shared<Probe>();
        probe->round = d.round;
        probe->backend = backend;
        d.probes.push_back(std::move(probe));
    }
    // With no backends or no usable temporary folder, listeners are told at once and only
    // remembered devices stay listed.
    d.running = !d.probes.empty() && d.config->isValid();
    if (!d.running) {
        d.probes.clear();
        d.config.reset();
        tell();
        return;
    }
    start_more();
}

bool scan_discovery_running() { return discovery().running; }

bool scan_discovery_backend_done(const std::string& backend)
{
    // The probe of this round for BACKEND. An unknown backend counts as done only when no round is
    // running.
    for (const auto& probe : discovery().probes)
        if (probe->backend == backend) return probe->done;
    return !discovery().running;
}

void scan_discovery_remember(const ScanDeviceInfo& device)
{
    Discovery& d = discovery();
    // Skipped when a device with the same name, or the same backend, vendor and model, is already
    // listed. Otherwise it goes first, marked remembered.
    for (const ScanDeviceInfo& known : d.devices)
        if (known.name == device.name ||
            (known.backend == device.backend && known.vendor == device.vendor && known.model == device.model))
            return;
    ScanDeviceInfo kept = device;
    kept.remembered = true;
    d.devices.insert(d.devices.begin(), kept);
    tell();
}

std::vector<ScanDeviceInfo> scan_discovery_devices() { return discovery().devices; }

int scan_discovery_listen(std::function<void()> changed)
{
    Discovery& d = discovery();
    // Ids start at 1 and rise, so none is reused in a run; unlisten with an unknown id does
    // nothing.
    int id = d.next_listener++;
    d.listeners[id] = std::move(changed);
    return id;
}

void scan_discovery_unlisten(int id) { discovery().listeners.erase(id); }
