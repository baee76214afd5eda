#!/usr/bin/python3
# Parses a Prometheus text exposition file with the prometheus_client parser (Debian's
# python3-prometheus-client) and prints one sample a line: name, labels sorted as k=v joined by ',',
# and the value, tab-separated. Exits 1 with the parser's message when the text does not parse.
import sys

from prometheus_client.parser import text_string_to_metric_families

try:
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    for family in text_string_to_metric_families(text):
        if family.type not in ("counter", "gauge", "histogram"):
            raise ValueError("family %s has type %s" % (family.name, family.type))
        if not family.documentation:
            raise ValueError("family %s has no HELP" % family.name)
        for sample in family.samples:
            labels = ",".join("%s=%s" % (k, v) for k, v in sorted(sample.labels.items()))
            print("%s\t%s\t%r" % (sample.name, labels, float(sample.value)))
except Exception as error:  # the parser raises ValueError and others on malformed text
    print("parse error: %s" % error, file=sys.stderr)
    sys.exit(1)
