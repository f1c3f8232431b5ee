// Driver sessions kept as text files: one `cashvan drive` command a line, as a QA script would pipe them.
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const sessionsDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'sessions');

export function sessionFiles() {
  return readdirSync(sessionsDir)
    .filter((f) => f.endsWith('.txt'))
    .sort();
}

// The lines that get an answer (blank lines and # comments get none).
export function sessionCommands(name) {
  return readFileSync(join(sessionsDir, name), 'utf8')
    .split('\n')
    .filter((l) => l.trim() !== '' && !l.trim().startsWith('#'));
}
