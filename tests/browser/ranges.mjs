// The ports and X displays the page's test may take. PTREVOK_TEST_PORTS=FIRST-LAST and
// PTREVOK_TEST_DISPLAYS=FIRST-LAST keep them in those ranges, so that two people's runs on one
// machine stay apart (the native suites read PTREVOK_TEST_DISPLAYS too); unset, any free one.

// [first, last] of the variable's range, or null when it is unset or no such range.
export function testRange(variable) {
  const match = /^(\d+)-(\d+)$/.exec(process.env[variable] || '');
  if (!match || Number(match[1]) > Number(match[2])) return null;
  return [Number(match[1]), Number(match[2])];
}

// Listens on 127.0.0.1, on the first free port of PTREVOK_TEST_PORTS or on any free one; the
// port it took.
export function listenInRange(server) {
  const [first, last] = testRange('PTREVOK_TEST_PORTS') || [0, 0];
  return new Promise((resolve, reject) => {
    const tryPort = (port) => {
      const failed = (error) => {
        if (error.code === 'EADDRINUSE' && port < last) tryPort(port + 1);
        else reject(error);
      };
      server.once('error', failed);
      server.listen(port, '127.0.0.1', () => {
        server.off('error', failed);
        resolve(server.address().port);
      });
    };
    tryPort(first);
  });
}

// The display arguments to give Xvfb, one choice after another until one starts: each number of
// PTREVOK_TEST_DISPLAYS, or none, which lets Xvfb pick.
export function displayChoices() {
  const range = testRange('PTREVOK_TEST_DISPLAYS');
  if (!range) return [[]];
  return Array.from({ length: range[1] - range[0] + 1 }, (_, i) => [`:${range[0] + i}`]);
}
