#!/usr/bin/env python3
"""Makes resources/isbn/ranges.txt from the International ISBN Agency's RangeMessage.xml.

The agency publishes the ranges at https://www.isbn-international.org/range_file_generation
(the XML form). Run this with the downloaded file when the ranges change:

    scripts/isbn-ranges.py RangeMessage.xml > resources/isbn/ranges.txt
"""
import sys
import xml.etree.ElementTree as ET


def rules_of(element):
    """The rules in use ("first-last:length"); a length of 0 marks numbers not yet given out."""
    rules = []
    for rule in element.iter("Rule"):
        first, last = rule.findtext("Range").split("-")
        length = int(rule.findtext("Length"))
        if length > 0:
            rules.append(f"{first}-{last}:{length}")
    return rules


def main(path):
    root = ET.parse(path).getroot()
    print("# The ISBN ranges: where a number's registration group, registrant and publication")
    print("# end. Made by scripts/isbn-ranges.py from the International ISBN Agency's RangeMessage.xml.")
    print("# A line: the digits before the part it divides (978 before the group, 9780 before an")
    print("# English-language registrant), then its rules: the seven digits that follow, from-to,")
    print("# and the length of the part they begin.")
    print("date " + root.findtext("MessageDate").strip())
    for tag in ("EAN.UCCPrefixes/EAN.UCC", "RegistrationGroups/Group"):
        for element in root.findall(tag):
            rules = rules_of(element.find("Rules"))
            if rules:
                print(element.findtext("Prefix").replace("-", "") + " " + " ".join(rules))


if __name__ == "__main__":
    main(sys.argv[1])
