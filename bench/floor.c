/* floor.c: the least work a line-by-line copy of a database must do, as the
 * benchmarks' lower bound: read the file in large blocks and write it back
 * with every line end, CR or CR LF, turned into CR LF. No rewriting, no
 * Ctrl-Z, no error reports beyond a message.
 *
 *   floor INPUT OUTPUT
 */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { kBlock = 256 * 1024 };

static char in[kBlock];
static char out[kBlock];
static size_t outFill;
static int outFile;

static void Flush(void) {
  size_t done = 0;
  while (done < outFill) {
    const ssize_t n = write(outFile, out + done, outFill - done);
    if (n <= 0) {
      perror("write");
      _exit(1);
    }
    done += (size_t)n;
  }
  outFill = 0;
}

static void Put(const char* bytes, size_t size) {
  while (size > 0) {
    size_t take = kBlock - outFill;
    if (take > size) take = size;
    memcpy(out + outFill, bytes, take);
    outFill += take;
    bytes += take;
    size -= take;
    if (outFill == kBlock) Flush();
  }
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: floor INPUT OUTPUT\n", stderr);
    return 2;
  }
  const int inFile = open(argv[1], O_RDONLY);
  outFile = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (inFile < 0 || outFile < 0) {
    perror("open");
    return 1;
  }
  int afterCr = 0; /* the last block ended with a CR: skip an LF that follows */
  for (;;) {
    const ssize_t got = read(inFile, in, kBlock);
    if (got < 0) {
      perror("read");
      return 1;
    }
    if (got == 0) break;
    const char* p = in;
    const char* const end = in + got;
    if (afterCr && *p == '\n') ++p;
    afterCr = 0;
    while (p < end) {
      const char* cr = memchr(p, '\r', (size_t)(end - p));
      if (cr == NULL) {
        Put(p, (size_t)(end - p));
        break;
      }
      Put(p, (size_t)(cr - p));
      Put("\r\n", 2);
      p = cr + 1;
      if (p == end) {
        afterCr = 1;
      } else if (*p == '\n') {
        ++p;
      }
    }
  }
  Flush();
  return close(outFile) == 0 ? 0 : 1;
}
