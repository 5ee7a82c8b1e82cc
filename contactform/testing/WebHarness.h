// SPDX-License-Identifier: MIT
#pragma once
// Test harness for generated web code, run by the real tools: PHP (php-cgi
// for one request, `php -S` on 127.0.0.1 for a browser), a sendmail stand-in
// that keeps each mail in a folder, and a headless browser, Chromium or
// Firefox, driven by testing/browser_driver.mjs.
//
// Every piece works in its own temporary folder and on a free port, so tests
// may run in parallel. A tool that is missing is a failure: the install
// script provides them all.

#include "Browser.h"
#include "LocalPorts.h"
#include "MailTrap.h"
#include "PhpRunner.h"

#include "testing/Files.h"
#include "testing/Processes.h"
