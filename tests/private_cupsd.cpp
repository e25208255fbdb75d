// The private CUPS scheduler of the printing tests and the decoding of the documents
// it keeps in its spool (PWG raster, as the runtime sends them).
#include "private_cupsd.h"

#include <cups/cups.h>
#include <cups/raster.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// The queue's description, the raster passed through unchanged to the file device:
// A4 at 75 dpi (small pages keep the tests quick), or a sheet whose printable area is
// the printer page pixel for pixel (640 x 960 points at 72 dpi, no margins).
static const char *const A4_SIZES[] = {"A4", "595 842", "18 36 577 806", "75"};
// Entries 0 to 3 fill @0 to @3 of the PPD: the size name, the sheet in points, the printable area,
// and the resolution.
static const char *const PAGE_SIZES[] = {"Page", "640 960", "0 0 640 960", "72"};
// The PPD names the gziptoany filter for PWG raster, so the document reaches the file device as
// the runtime sent it.
static const char CAPTURE_PPD[] = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "CAPTURE.PPD"
*Manufacturer: "Test"
*Product: "(Capture)"
*ModelName: "Capture"
*ShortNickName: "Capture"
*NickName: "Capture"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*cupsVersion: 2.4
*cupsFilter: "image/pwg-raster 0 gziptoany"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: @0
*PageSize @0/@0: "<</PageSize[@1]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: @0
*PageRegion @0/@0: "<</PageSize[@1]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: @0
*ImageableArea @0/@0: "@2"
*DefaultPaperDimension: @0
*PaperDimension @0/@0: "@1"
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 10 AnySetup *Resolution
*DefaultResolution: @3dpi
*Resolution @3dpi/@3 DPI: "<</HWResolution[@3 @3]>>setpagedevice"
*CloseUI: *Resolution
)PPD";

// False when the file cannot be opened or written.
static bool write_file(const std::string &path, const std::string &text) {
  std::ofstream out(path);
  out << text;
  return bool(out);
}

// Each "@n" (two characters) is replaced by sizes[n]; "@3dpi" with A4_SIZES becomes "75dpi". The
// search resumes at the inserted text, which holds no '@', and relies on n being a single digit
// from 0 to 3.
static std::string capture_ppd(const char *const sizes[4]) {
  std::string text = CAPTURE_PPD;
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
    text.replace(at, 2, sizes[text[at + 1] - '0']);
  return text;
}

// The connect succeeds only once the scheduler is listening on the socket.
static bool socket_answers(const std::string &path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  bool ok = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// The error output is discarded; only an exit status of 0 counts as success.
static bool run_lpadmin(const std::string &arguments) {
  std::string command = "lpadmin " + arguments + " 2>/dev/null";
  return system(command.c_str()) == 0;
}

bool PrivateCupsd::start(bool make_default, bool page_sized) {
  char folder[] = "/tmp/cupsd-test-XXXXXX";
  if (!mkdtemp(folder)) return false;
  dir = folder;
  chmod(folder, 0755);  // filters run as the spooler's own user when we are root
  for (const char *sub : {"/spool", "/spool/tmp", "/cache", "/state", "/log", "/out"})
    std::filesystem::create_directory(dir + sub);
  // Left writable by every user, so the file device can write its output whatever user it runs as.
  chmod((dir + "/out").c_str(), 0777);
  std::string socket_path = dir + "/cups.sock";
  // PreserveJobFiles keeps each document in the spool after its job ends, which pages() relies on
  // to decode it.
  std::string conf = "Listen " + socket_path +
                     "\nLogLevel warn\nPreserveJobFiles Yes\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                     "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                     "<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n</Limit>\n</Policy>\n";
  // Every path the scheduler writes is inside the temporary folder.
  std::string files = "FileDevice Yes\nServerRoot " + dir + "\nRequestRoot " + dir +
                      "/spool\nTempDir " + dir + "/spool/tmp\nCacheDir " + dir + "/cache\nStateDir " + dir +
                      "/state\nAccessLog " + dir + "/log/access_log\nErrorLog " + dir + "/log/error_log\nPageLog " +
                      dir + "/log/page_log\nPrintcap " + dir + "/printcap\n";
  if (getuid() != 0) {  // a scheduler started by a user runs everything as that user
    const passwd *user = getpwuid(getuid());
    const group *grp = getgrgid(getgid());
    if (user && grp) files += std::string("User ") + user->pw_name + "\nGroup " + grp->gr_name + "\n";
  }
  if (!write_file(dir + "/cupsd.conf", conf) || !write_file(dir + "/cups-files.conf", files) ||
      !write_file(dir + "/capture.ppd", capture_ppd(page_sized ? PAGE_SIZES : A4_SIZES)))
    return false;
  pid = fork();
  // The child sends its output to a log file and runs cupsd in the foreground with both
  // configuration files; exit status 127 means the exec failed.
  if (pid == 0) {
    int log = open((dir + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(log, 1), dup2(log, 2);
    execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (dir + "/cupsd.conf").c_str(), "-s",
          (dir + "/cups-files.conf").c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  if (pid < 0) return false;
  // The scheduler answers within a second or two; a minute means it never will.
  for (int i = 0; i < 600 && !socket_answers(socket_path); i++) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return false;
    }
    usleep(100000);
  }
  // The client library of this process and its children now reaches the private scheduler.
  setenv("CUPS_SERVER", socket_path.c_str(), 1);
  setenv("CUPS_SERVERROOT", dir.c_str(), 1);  // no client.conf or lpoptions of the machine
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  // -E enables the queue and accepts jobs; -v sets its device to the output file, -P the generated
  // PPD.
  if (!run_lpadmin("-p capture -E -v file:" + device_file() + " -P " + dir + "/capture.ppd")) return false;
  return !make_default || run_lpadmin("-d capture");
}

// SIGTERM first, then up to 100 polls of 100 ms; a scheduler still running is killed and waited
// for, so no child is left behind.
void PrivateCupsd::stop() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; i++) usleep(100000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    pid = -1;
  }
  // Clearing dir and setting pid to -1 make a second stop, as from the destructor, do nothing.
  if (!dir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    dir.clear();
  }
}

// A log file that cannot be opened adds nothing.
std::string PrivateCupsd::log() const {
  std::string text;
  for (const char *name : {"/log/cupsd.out", "/log/error_log"}) {
    std::ifstream in(dir + name);
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return text;
}

// A file that cannot be opened, or whose first page is not 24 bits a pixel, gives a page with zero
// size. A short read keeps the rows read so far and cuts the height to them.
static PrintedPage decode(const std::string &path, const char *title) {
  PrintedPage page;
  page.title = title ? title : "";
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return page;
  cups_raster_t *raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
  cups_page_header2_t header;
  if (raster && cupsRasterReadHeader2(raster, &header) && header.cupsBitsPerPixel == 24) {
    page.width = int32_t(header.cupsWidth);
    page.height = int32_t(header.cupsHeight);
    page.rgb.resize(size_t(header.cupsBytesPerLine) * header.cupsHeight);
    for (uint32_t y = 0; y < header.cupsHeight; y++)
      if (!cupsRasterReadPixels(raster, page.rgb.data() + size_t(y) * header.cupsBytesPerLine,
                                header.cupsBytesPerLine)) {
        page.height = int32_t(y);
        break;
      }
  }
  if (raster) cupsRasterClose(raster);
  close(fd);
  return page;
}

std::vector<PrintedPage> PrivateCupsd::pages() const {
  cups_job_t *jobs = nullptr;
  // The jobs are sorted by id afterwards, which puts the oldest first.
  int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  std::vector<cups_job_t *> order;
  for (int i = 0; i < count; i++) order.push_back(&jobs[i]);
  std::sort(order.begin(), order.end(), [](const cups_job_t *a, const cups_job_t *b) { return a->id < b->id; });
  std::vector<PrintedPage> result;
  for (const cups_job_t *job : order) {
    char name[64];
    // The spool name of each job's first document, which PreserveJobFiles keeps.
    snprintf(name, sizeof name, "/spool/d%05d-001", job->id);
    result.push_back(decode(dir + name, job->title));
  }
  cupsFreeJobs(count, jobs);
  return result;
}

// A failed query counts as no completed jobs.
int PrivateCupsd::completed_jobs() const {
  cups_job_t *jobs = nullptr;
  int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_COMPLETED);
  cupsFreeJobs(count, jobs);
  return count < 0 ? 0 : count;
}

// Packs the three bytes of the pixel into 0xRRGGBB.
uint32_t PrintedPage::at(int32_t x, int32_t y) const {
  const uint8_t *p = rgb.data() + (size_t(y) * width + x) * 3;
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

bool PrintedPage::ink_box(int32_t *x1, int32_t *y1, int32_t *x2, int32_t *y2) const {
  *x1 = width, *y1 = height, *x2 = -1, *y2 = -1;
  for (int32_t y = 0; y < height; y++)
    for (int32_t x = 0; x < width; x++)
      if (at(x, y) != 0xFFFFFFu) {
        *x1 = std::min(*x1, x), *y1 = std::min(*y1, y);
        *x2 = std::max(*x2, x), *y2 = std::max(*y2, y);
      }
  return *x2 >= 0;
}
