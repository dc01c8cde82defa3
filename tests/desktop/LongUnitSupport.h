// A project of one unit long enough that a place near its end lies below the
// source view's first screen: a global variable there (a row of the "Global
// variables" report), a use of it and a name no scope declares (a message).
#pragma once

#include "TestFolder.h"

#include <string>

// The lines (1-based) of those places.
inline constexpr int LongUnitVariableLine = 250;
inline constexpr int LongUnitUseLine = 254;
inline constexpr int LongUnitMessageLine = 255;

inline std::string LongUnitText()
{
    std::string Text = "unit Long;\r\n\r\ninterface\r\n\r\nprocedure Touch;\r\n\r\nimplementation\r\n\r\n";
    for (int I = 0; I < 240; ++I)
        Text += "// filler line " + std::to_string(I) + "\r\n";
    Text += "var\r\n  gDeepCounter: Integer;\r\n\r\nprocedure Touch;\r\nbegin\r\n"
            "  gDeepCounter := gDeepCounter + 1;\r\n  NoSuchThing;\r\nend;\r\n\r\nend.\r\n";
    return Text;
}

// Writes Long.pas, a program using it and a project file naming the program
// into Folder; answers the project file. Unit: the unit's file.
inline std::string WriteLongUnitProject(const TTestFolder& Folder, std::string& Unit)
{
    Unit = Folder.Write("Long.pas", LongUnitText());
    const std::string Main =
        Folder.Write("Main.dpr", "program Main;\r\nuses Long;\r\nbegin\r\n  Touch;\r\nend.\r\n");
    return Folder.Write("long.xml", "[general]\r\nfiletoanalyze=" + Main + "\r\n");
}
