"""Runs the pipeline's jobs, in parallel, rebuilding only what changed.

Each job names the files it writes (relative to the resource store) and a key:
a hash of everything that decides its result (the recipe, the tool versions,
the input files). The keys of the last build are kept in a manifest; a job whose
key is unchanged and whose files all exist is skipped. A job writes into
temporary files that are renamed into place only when it succeeded, so an
interrupted build never leaves a half-written clip behind.
"""
import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time


class BuildError(Exception):
    pass


def digest(*parts):
    h = hashlib.sha256()
    for p in parts:
        if isinstance(p, bytes):
            h.update(p)
        else:
            h.update(str(p).encode('utf-8'))
        h.update(b'\0')
    return h.hexdigest()


_file_digests = {}


def file_digest(path):
    """Hash of a file's bytes (remembered for the run)."""
    path = os.path.abspath(path)
    if path not in _file_digests:
        try:
            with open(path, 'rb') as f:
                _file_digests[path] = hashlib.sha256(f.read()).hexdigest()
        except OSError as e:
            raise BuildError(f'cannot read {path}: {e.strerror}')
    return _file_digests[path]


def run(cmd, stdin=None, what=None):
    """Runs a command; a failure names the command and shows its error output."""
    try:
        result = subprocess.run(cmd, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    except FileNotFoundError:
        raise BuildError(f'the program "{cmd[0]}" is missing (run tools/setup)')
    if result.returncode != 0:
        err = result.stderr.decode('utf-8', 'replace').strip()
        raise BuildError(f'{what or cmd[0]} failed (exit {result.returncode}): {" ".join(cmd)}\n{err}')
    return result.stdout


def pipeline(cmds, stdin=None, what=None):
    """Runs commands connected by pipes, like a shell's a | b | c."""
    procs = []
    prev = None
    try:
        for i, cmd in enumerate(cmds):
            p = subprocess.Popen(cmd, stdin=subprocess.PIPE if i == 0 else prev.stdout,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            if prev is not None:
                prev.stdout.close()
            procs.append(p)
            prev = p
    except FileNotFoundError as e:
        for p in procs:
            p.kill()
        raise BuildError(f'the program "{e.filename}" is missing (run tools/setup)')
    first = procs[0]
    if stdin is not None:
        try:
            first.stdin.write(stdin)
        except BrokenPipeError:
            pass
    first.stdin.close()
    out = procs[-1].stdout.read()
    procs[-1].stdout.close()
    failures = []
    for cmd, p in zip(cmds, procs):
        err = p.stderr.read().decode('utf-8', 'replace').strip()
        p.stderr.close()
        if p.wait() != 0:
            failures.append(f'{" ".join(cmd)} (exit {p.returncode})\n{err}')
    if failures:
        raise BuildError(f'{what or "command"} failed: ' + '\n'.join(failures))
    return out


class Job:
    """Writes `outputs` (paths relative to the store) by calling make(paths, scratch)."""

    __slots__ = ('stage', 'outputs', 'key', 'make')

    def __init__(self, stage, outputs, key, make):
        self.stage = stage
        self.outputs = outputs
        self.key = key
        self.make = make


class Runner:
    def __init__(self, out_dir, cache_dir, workers):
        self.out_dir = os.path.abspath(out_dir)
        self.cache_dir = os.path.abspath(cache_dir)
        self.workers = workers
        self.manifest_path = os.path.join(self.cache_dir, 'manifest.json')
        self.manifest = {}
        try:
            with open(self.manifest_path, encoding='utf-8') as f:
                self.manifest = json.load(f)
        except (OSError, ValueError):
            self.manifest = {}
        os.makedirs(self.out_dir, exist_ok=True)
        os.makedirs(self.cache_dir, exist_ok=True)

    def _fresh(self, job):
        return all(self.manifest.get(o) == job.key and os.path.isfile(os.path.join(self.out_dir, o))
                   for o in job.outputs)

    def _do(self, job):
        scratch = tempfile.mkdtemp(prefix='job-', dir=self.cache_dir)
        try:
            temps = [os.path.join(scratch, f'out{i}' + os.path.splitext(o)[1]) for i, o in enumerate(job.outputs)]
            job.make(temps, scratch)
            for temp, rel in zip(temps, job.outputs):
                if not os.path.isfile(temp):
                    raise BuildError(f'{rel} was not written')
                final = os.path.join(self.out_dir, rel)
                os.makedirs(os.path.dirname(final), exist_ok=True)
                os.replace(temp, final)
        finally:
            shutil.rmtree(scratch, ignore_errors=True)

    def run_stage(self, name, jobs):
        start = time.monotonic()
        todo = [j for j in jobs if not self._fresh(j)]
        files = sum(len(j.outputs) for j in jobs)
        failures = []
        if todo:
            with concurrent.futures.ThreadPoolExecutor(max_workers=self.workers) as pool:
                futures = {pool.submit(self._do, j): j for j in todo}
                for future in concurrent.futures.as_completed(futures):
                    job = futures[future]
                    try:
                        future.result()
                    except BuildError as e:
                        failures.append((job, str(e)))
                        continue
                    except Exception as e:  # a fault in the pipeline itself
                        failures.append((job, f'{type(e).__name__}: {e}'))
                        continue
                    for o in job.outputs:
                        self.manifest[o] = job.key
        self.save()
        built = sum(len(j.outputs) for j in todo) - sum(len(j.outputs) for j, _ in failures)
        print(f'resources: {name:<9} {files:5d} files, {built:5d} built  ({time.monotonic() - start:.1f} s)',
              flush=True)
        if failures:
            for job, message in failures[:10]:
                print(f'resources: error: {", ".join(job.outputs)}: {message}', file=sys.stderr)
            if len(failures) > 10:
                print(f'resources: ... and {len(failures) - 10} more failures', file=sys.stderr)
            raise BuildError(f'{len(failures)} {name} job(s) failed')

    def prune(self, wanted):
        """Removes files of the store that no job writes any more."""
        wanted = set(wanted)
        removed = 0
        for root, dirs, files in os.walk(self.out_dir, topdown=False):
            for name in files:
                rel = os.path.relpath(os.path.join(root, name), self.out_dir).replace(os.sep, '/')
                if rel not in wanted:
                    os.remove(os.path.join(root, name))
                    self.manifest.pop(rel, None)
                    removed += 1
            if root != self.out_dir and not os.listdir(root):
                os.rmdir(root)
        for rel in list(self.manifest):
            if rel not in wanted:
                del self.manifest[rel]
        self.save()
        return removed

    def save(self):
        temp = self.manifest_path + '.tmp'
        with open(temp, 'w', encoding='utf-8') as f:
            json.dump(self.manifest, f, indent=0, sort_keys=True)
        os.replace(temp, self.manifest_path)
