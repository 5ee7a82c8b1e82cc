<?php
// SPDX-License-Identifier: MIT
// The PHP library's own tests, run by real PHP:
//
//     php run.php <library folder> <test file>
//
// A test file defines functions named test_…; each runs in a PHP process of
// its own, with a new temporary folder as the system's (TMPDIR), so that no
// state of one test reaches another and tests may run in parallel. A test
// fails by an exception (check(), same()) or by any warning. Prints one
// line per test and exits 1 when any failed.

final class TestFailure extends Exception
{
}

function check($holds, $what)
{
    if (!$holds)
        throw new TestFailure($what);
}

function same($expected, $actual, $what)
{
    if ($expected !== $actual)
        throw new TestFailure("$what: expected " . var_export($expected, true) . ", got " . var_export($actual, true));
}

function remove_tree($path)
{
    if (is_dir($path) && !is_link($path)) {
        @chmod($path, 0700);
        foreach (scandir($path) as $name)
            if ($name != "." && $name != "..")
                remove_tree("$path/$name");
        rmdir($path);
    } elseif (file_exists($path) || is_link($path)) {
        unlink($path);
    }
}

if ($argc < 3) {
    fwrite(STDERR, "usage: php run.php <library folder> <test file> [test name]\n");
    exit(2);
}
define('LIBRARY', rtrim($argv[1], "/"));
set_error_handler(function ($level, $message, $file, $line) {
    if (!(error_reporting() & $level))
        return false; // silenced with @, as the library does on purpose
    throw new TestFailure("PHP said: $message ($file:$line)");
});

if ($argc == 4) {
    // One test, in this process.
    require $argv[2];
    try {
        ($argv[3])();
    } catch (Throwable $e) {
        echo $e->getMessage(), "\n";
        exit(1);
    }
    exit(0);
}

$before = get_defined_functions()['user'];
require $argv[2];
$tests = array_values(array_filter(array_diff(get_defined_functions()['user'], $before), function ($name) {
    return strpos($name, "test_") === 0;
}));
check($tests != array(), "$argv[2] defines no test_ function");
$failed = 0;
$base = getenv("TMPDIR") ?: "/tmp";
foreach ($tests as $test) {
    $folder = "$base/php-test-" . getmypid() . "-" . bin2hex(random_bytes(4));
    mkdir($folder, 0700);
    $env = getenv();
    $env['TMPDIR'] = $folder;
    $command = array(PHP_BINARY, "-d", "display_errors=stderr", "-d", "error_log=$folder/error.log",
        __FILE__, LIBRARY, $argv[2], $test);
    $process = proc_open($command, array(1 => array("pipe", "w"), 2 => array("redirect", 1)), $pipes, null, $env);
    $output = stream_get_contents($pipes[1]);
    fclose($pipes[1]);
    $status = proc_close($process);
    remove_tree($folder);
    echo ($status == 0 ? "ok     " : "FAILED "), $test, "\n";
    if ($status != 0) {
        echo "       ", str_replace("\n", "\n       ", rtrim($output)), "\n";
        $failed++;
    }
}
echo count($tests) - $failed, " of ", count($tests), " passed\n";
exit($failed ? 1 : 0);
