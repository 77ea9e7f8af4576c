/*
 * Gives the pattern bitmap resource used by the graphics tests its number.
 */
#pragma once
#define IDB_PATTERN 101
